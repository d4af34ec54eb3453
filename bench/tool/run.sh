#!/bin/bash
# The command's batch and end-to-end costs on NY (a benchmark, not a test):
#  1. 1,000 routes in one `viapath route --pairs` call, against the library's
#     1,000 searches (stp from each pair's source) and against 1,000 separate
#     `viapath route` runs (extrapolated from a sample);
#  2. one `viapath route` end to end, against ReadTopoFile + one stp measured
#     by a small host of the library in the same run.
# Usage: bench/tool/run.sh [BUILD_DIR] (default build/linux); reads NY from
# ../shared/data beside the project, or VIAPATH_DATA.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/linux}
tool=$build/tools/viapath
data=${VIAPATH_DATA:-$root/../shared/data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" convert "$data/NY.gr.xz" "$work/ny.topo" >/dev/null
cc -O2 -I"$root/include" "$root/bench/tool/load_and_search.c" -o "$work/load_and_search" \
   -L"$build" -lviapath -Wl,-rpath,"$build"
python3 - "$work/pairs.txt" <<'PY'
import random, sys
rnd = random.Random(1)
open(sys.argv[1], "w").write("".join("%d %d\n" % (rnd.randint(1, 264346), rnd.randint(1, 264346)) for _ in range(1000)))
PY
secs() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
batch=$(secs "$tool" route "$work/ny.topo" --pairs "$work/pairs.txt")
lib=$("$work/load_and_search" "$work/ny.topo" 1 "$work/pairs.txt")
mean_stp=$(echo "$lib" | awk '{print $6}')
read_s=$(echo "$lib" | awk '{print $2}')
first=$(echo "$lib" | awk '{print $4}')
single_total=0
for i in $(seq 1 10); do
  read -r a b < <(sed -n "${i}p" "$work/pairs.txt")
  t=$(secs "$tool" route "$work/ny.topo" "$a" "$b" || true)
  single_total=$(echo "$single_total + $t" | bc -l)
done
single=$(echo "$single_total / 10" | bc -l)
printf 'batch of 1000 routes, one call:     %.2f s\n' "$batch"
printf '1000 stp in the library, same sources: %.2f s\n' "$(echo "1000 * $mean_stp" | bc -l)"
printf '1000 separate viapath route runs:   %.1f s (10 timed: %.3f s each)\n' "$(echo "1000 * $single" | bc -l)" "$single"
printf 'route end to end:                   %.3f s\n' "$single"
printf 'ReadTopoFile + one stp (same run):  %.3f s (read %.3f, stp %.4f); ratio %.2f\n' \
  "$(echo "$read_s + $first" | bc -l)" "$read_s" "$first" "$(echo "$single / ($read_s + $first)" | bc -l)"
