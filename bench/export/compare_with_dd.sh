#!/bin/sh
# The disk's own sequential write rate for files of the export's sizes
# (10,000 nodes: 400 MB in mode 0, 800 MB in mode 1), on the same directory
# as the benchmark writes to.
dir=${VIAPATH_BENCH_DIR:-/tmp}
for mb in 400 800; do
  echo "dd of ${mb} MB to $dir:"
  # A fresh file each time, as the export benchmark writes one.
  rm -f "$dir/viapath_dd_probe"
  dd if=/dev/zero of="$dir/viapath_dd_probe" bs=1M count=$mb conv=fsync 2>&1 | tail -n 1
  rm -f "$dir/viapath_dd_probe"
  dd if=/dev/zero of="$dir/viapath_dd_probe" bs=1M count=$mb 2>&1 | tail -n 1
done
rm -f "$dir/viapath_dd_probe"
