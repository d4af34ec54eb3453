#!/usr/bin/env bash
# Installs a built Linux tree into a temporary prefix and uses it as a user
# outside this repository would: the installed layout and SONAME links, the
# tool's version, its server's module (the tool without the server's libraries,
# the installed server answering, and the other commands without the module), a
# CMake project (find_package) and a pkg-config build of tests/consumer, and the
# README's minimal C host compiled and run as the README writes it. The tree is
# moved after installing, so both package files are also shown to be relocatable.
# usage: scripts/check_install.sh [BUILD_DIR]    (default build/linux, built already)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/${1:-build/linux}
version=$(sed -n 's/^project(viapath VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
major=${version%%.*}
libdir_rel=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
same() {  # same WHAT GOT EXPECTED
    [[ "$2" == "$3" ]] || fail "$1: got '$2', expected '$3'"
}

cmake --install "$build" --prefix "$tmp/staged" >/dev/null
mv "$tmp/staged" "$tmp/prefix"
prefix=$tmp/prefix libdir=$tmp/prefix/$libdir_rel

# --- the installed layout ------------------------------------------------------
for f in "$libdir/libviapath.so.$version" include/viapath.h include/viapath_ext.h include/viapath_loader.h \
         bin/viapath \
         share/doc/viapath/README.md share/doc/viapath/LICENSE share/doc/viapath/api.md share/doc/viapath/examples/route_example.c \
         "$libdir/cmake/viapath/viapathConfig.cmake" "$libdir/pkgconfig/viapath.pc"; do
    [[ $f == /* ]] || f=$prefix/$f
    [[ -f $f ]] || fail "not installed: ${f#"$prefix"/}"
done
same "libviapath.so" "$(readlink "$libdir/libviapath.so" || true)" "libviapath.so.$major"
same "libviapath.so.$major" "$(readlink "$libdir/libviapath.so.$major" || true)" "libviapath.so.$version"
same "SONAME" "$(readelf -d "$libdir/libviapath.so.$version" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')" \
     "libviapath.so.$major"
same "viapath --version" "$("$prefix/bin/viapath" --version)" "viapath $version"

# --- the server's module, and the tool without it ------------------------------
# A build with the server (cpp-httplib found) installs its module; the tool itself
# must not load the server's libraries.
if [[ -d $build/tools/CMakeFiles/viapath_serve.dir ]]; then
    module=$libdir/viapath/serve.so
    [[ -f $module ]] || fail "not installed: ${module#"$prefix"/}"
    if grep -q "NEEDED.*httplib" <<<"$(readelf -d "$prefix/bin/viapath")"; then
        fail "bin/viapath loads cpp-httplib itself; only its server module should"
    fi
    net=$tmp/monaco
    "$prefix/bin/viapath" convert tools/tests/serve/monaco.gr "$net.topo" \
        --coords tools/tests/serve/monaco.co >/dev/null 2>&1 || fail "the installed convert"
    # The installed server: a route and a nearest node, then SIGTERM.
    python3 - "$prefix/bin/viapath" "$net.topo" <<'PY' || fail "the installed viapath serve"
import json, signal, subprocess, sys, urllib.request
tool, topo = sys.argv[1:]
server = subprocess.Popen([tool, "serve", topo, "--port", "0", "--quiet"], text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
try:
    line = server.stdout.readline()
    if not line.startswith("listening on http://"):
        sys.exit("the server did not start: %r %s" % (line, server.stderr.read()))
    base = line.split()[-1].rstrip("/")
    for path in ("/route/v1/driving/7.425153,43.739716;7.425952,43.738949",
                 "/nearest/v1/driving/7.425153,43.739716"):
        with urllib.request.urlopen(base + path, timeout=30) as answer:
            code = json.load(answer)["code"]
        if code != "Ok":
            sys.exit("%s answered %s" % (path, code))
finally:
    server.send_signal(signal.SIGTERM)
    server.communicate(timeout=30)
sys.exit(0 if server.returncode == 0 else "the server exited with %d" % server.returncode)
PY
    # Without its module serve fails with a clear message; every other command works.
    mv "$module" "$module.away"
    status=0
    "$prefix/bin/viapath" serve "$net.topo" --port 0 >/dev/null 2>"$tmp/serve-err" || status=$?
    same "viapath serve without its module: exit status" "$status" 1
    grep -q "^viapath serve: cannot load the server module (.*serve.so" "$tmp/serve-err" ||
        fail "viapath serve without its module says: $(cat "$tmp/serve-err")"
    "$prefix/bin/viapath" info "$net.topo" >/dev/null ||
        fail "viapath info without the server module"
    mv "$module.away" "$module"
fi

# --- the licence, in the text and in both package files -----------------------------
grep -q "^Copyright (c) 2026 the viapath authors$" "$prefix/share/doc/viapath/LICENSE" ||
    fail "the installed LICENSE lacks the copyright line"
grep -qx "License: MIT" "$libdir/pkgconfig/viapath.pc" || fail "viapath.pc states no License: MIT"
for f in "$libdir/pkgconfig/viapath.pc" "$libdir/cmake/viapath/viapathConfig.cmake"; do
    grep -q "SPDX-License-Identifier: MIT" "$f" || fail "no SPDX identifier in ${f#"$prefix"/}"
done

# --- find_package ----------------------------------------------------------------
uses_installed() {  # uses_installed PROGRAM: the loader takes the installed library
    # grep reads a captured string: from a pipe, an early match would kill ldd
    # with SIGPIPE and fail the check under pipefail.
    grep -q "libviapath.so.$major => $libdir/" <<<"$(ldd "$1")" ||
        fail "$1 does not load $libdir/libviapath.so.$major"
}
if cmake -S tests/consumer -B "$tmp/cmake-consumer" -DCMAKE_PREFIX_PATH="$prefix" >"$tmp/log" 2>&1 &&
   cmake --build "$tmp/cmake-consumer" >>"$tmp/log" 2>&1; then
    "$tmp/cmake-consumer/consumer" "$version" || fail "the CMake consumer's checks"
    uses_installed "$tmp/cmake-consumer/consumer"
else
    cat "$tmp/log"; fail "the CMake consumer does not build against the installed tree"
fi
# A request for a later minor version must be refused (before 1.0 minors may break).
mkdir "$tmp/too-new"
next_minor="$major.$(( $(echo "$version" | cut -d. -f2) + 1 ))"
printf '%s\n' 'cmake_minimum_required(VERSION 3.20)' 'project(too_new LANGUAGES C)' \
    "find_package(viapath $next_minor CONFIG REQUIRED)" >"$tmp/too-new/CMakeLists.txt"
if cmake -S "$tmp/too-new" -B "$tmp/too-new/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
    fail "find_package accepted a later minor version than the installed $version"
fi

# --- pkg-config -----------------------------------------------------------------
export PKG_CONFIG_PATH=$libdir/pkgconfig
same "pkg-config --modversion" "$(pkg-config --modversion viapath)" "$version"
pc_libdir=$(pkg-config --variable=libdir viapath)
# shellcheck disable=SC2046  # the flags are words
if cc tests/consumer/consumer.c $(pkg-config --cflags --libs viapath) -Wl,-rpath,"$pc_libdir" \
      -o "$tmp/pc-consumer"; then
    "$tmp/pc-consumer" "$version" || fail "the pkg-config consumer's checks"
    uses_installed "$tmp/pc-consumer"
else
    fail "the pkg-config consumer does not build against the installed tree"
fi

# --- the README's minimal C host, as written ------------------------------------
# The section's ```c block is host.c, its ```sh block the commands (run from
# the source tree's root), and its ```text block what the host prints.
block() {  # block LANGUAGE: the first block of that language in the section
    awk -v lang="$1" '
        /^## / { inside = ($0 == "## A minimal C host") }
        inside && !done && $0 == "```" lang { take = 1; next }
        take && $0 == "```" { take = 0; done = 1 }
        take { print }' README.md
}
host=$tmp/readme
mkdir -p "$host/build"
ln -s "$root/include" "$host/include"
ln -s "$build" "$host/build/linux"
block c >"$host/host.c"
block sh >"$host/commands.sh"
block text >"$host/expected"
for f in host.c commands.sh expected; do
    [[ -s $host/$f ]] || fail "README: no $f block in 'A minimal C host'"
done
if (cd "$host" && bash -e commands.sh >got 2>err); then
    diff -u "$host/expected" "$host/got" >&2 || fail "the README's host prints other lines than the README says"
else
    cat "$host/err" >&2; fail "the README's host commands"
fi

[[ $failed -eq 0 ]] && echo "install check passed: viapath $version from $prefix"
exit $failed
