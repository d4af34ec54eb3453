#!/usr/bin/env bash
# Runs scripts/release.sh, lists what each archive holds with its size, and
# fails when an archive lacks a file that it must hold.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/release.sh "$@"

failed=0
require() {  # require ARCHIVE LISTING ENTRY...
  local archive=$1 listing=$2
  shift 2
  for entry in "$@"; do
    if ! grep -qE "(^|/)${entry}\$" <<<"$listing"; then
      echo "FAIL: $archive has no $entry"
      failed=1
    fi
  done
}

windows=(bin/viapath.dll bin/viapath.dll.debug bin/viapath.exe lib/viapath.lib lib/libviapath.dll.a
         lib/viapath.def bin/viapath_ext.dll bin/viapath_ext.dll.debug lib/viapath_ext.lib
         lib/libviapath_ext.dll.a lib/viapath_ext.def include/viapath.h include/viapath_ext.h include/viapath_loader.h
         LICENSE README-windows.md docs/windows.md docs/api.md examples/route_example.c)
for zip in dist/viapath-*-win32.zip dist/viapath-*-win64.zip; do
  listing=$(unzip -Z1 "$zip")
  printf '\n%s (%s bytes)\n' "$zip" "$(stat -c %s "$zip")"
  # The entries without the header's three lines and the trailer from its rule on.
  sed '1,3d;/^---------/,$d' <<<"$(unzip -l "$zip")"
  require "$zip" "$listing" "${windows[@]}"
done

tarball=$(ls dist/viapath-*-linux-x86_64.tar.gz)
listing=$(tar -tzf "$tarball")
printf '\n%s (%s bytes)\n' "$tarball" "$(stat -c %s "$tarball")"
tar -tvzf "$tarball"
require "$tarball" "$listing" "lib[^/]*/libviapath\\.so[.0-9]*" include/viapath.h include/viapath_loader.h \
        bin/viapath "viapath/serve\\.so" doc/viapath/LICENSE \
        "doc/viapath/api\\.md|doc/viapath/docs/api\\.md"
exit $failed
