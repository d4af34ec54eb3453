#!/usr/bin/env bash
# Builds the release and writes its archives into dist/:
#   viapath-VERSION-win32.zip         the 32-bit Windows kit
#   viapath-VERSION-win64.zip         the 64-bit Windows kit
#   viapath-VERSION-linux-x86_64.tar.gz  an installed tree (cmake --install)
# The builds are Release builds without tests, in build/release/. Needs what
# `scripts/setup.sh --all` installs. usage: scripts/release.sh [-j N]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=4
if [[ "${1:-}" == "-j" && -n "${2:-}" ]]; then jobs=$2; fi

root=$PWD
work=$root/build/release
dist=$root/dist
mkdir -p "$work" "$dist"

configure() {  # configure BUILD_DIR [cmake options...]
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVIAPATH_TESTS=OFF "$@" >/dev/null
}

# The one version, as CMake read it from project().
version_of() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"; }

# What every archive carries besides the binaries.
copy_docs() {  # copy_docs DEST_DIR
  mkdir -p "$1"
  cp README.md LICENSE "$1/"
  cp -r docs "$1/docs"
  cp -r examples "$1/examples"
  rm -f "$1/examples/CMakeLists.txt"  # builds them inside this tree only
}

windows_kit() {  # windows_kit win32|win64 TOOLCHAIN
  local arch=$1 toolchain=$2 build=$work/$1
  configure "$build" --toolchain "$root/cmake/$toolchain"
  cmake --build "$build" --target viapath_kit -j"$jobs" >/dev/null
  local version name stage
  version=$(version_of "$build")
  name=viapath-$version-$arch
  stage=$work/stage/$name
  rm -rf "$stage"
  mkdir -p "$stage/include"
  cp -r "$build/kit/bin" "$build/kit/lib" "$stage/"
  # bin/ and lib/ also hold viapath_ext.dll (the nine and the extended
  # interface) and its import libraries.
  cp include/viapath.h include/viapath_ext.h include/viapath_loader.h "$stage/include/"
  copy_docs "$stage"
  cp packaging/README-windows.md "$stage/"
  rm -f "$dist/$name.zip"
  (cd "$work/stage" && zip -qr -X "$dist/$name.zip" "$name")
  echo "$dist/$name.zip"
}

linux_tarball() {
  local build=$work/linux
  configure "$build"
  cmake --build "$build" --target viapath viapath_tool -j"$jobs" >/dev/null
  local version name stage
  version=$(version_of "$build")
  name=viapath-$version-linux-x86_64
  stage=$work/stage/$name
  rm -rf "$stage"
  cmake --install "$build" --prefix "$stage" --strip >/dev/null
  if ! compgen -G "$stage/lib*/libviapath.so*" >/dev/null; then
    echo "release.sh: cmake --install installed no library" >&2
    exit 1
  fi
  rm -f "$dist/$name.tar.gz"
  tar -C "$work/stage" --owner=0 --group=0 --numeric-owner -czf "$dist/$name.tar.gz" "$name"
  echo "$dist/$name.tar.gz"
}

windows_kit win32 mingw-i686.cmake
windows_kit win64 mingw-x86_64.cmake
linux_tarball
