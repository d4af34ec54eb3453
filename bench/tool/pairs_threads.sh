#!/bin/bash
# `viapath route --pairs` on NY (a benchmark, not a test): 1,000 random pairs
# searching the network on one thread and on N, and from the prepared
# hierarchy on one and on N, with `prepare` on one and on N; wall time of each
# whole command and its peak memory. Checks on the way that the output is the
# same bytes whatever the thread count and that both searches give the same
# lengths.
# Usage: bench/tool/pairs_threads.sh [BUILD_DIR] [N] (default build/linux, 2);
# reads NY from ../shared/data beside the project, or VIAPATH_DATA.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/linux}
threads=${2:-2}
tool=$build/tools/viapath
data=${VIAPATH_DATA:-$root/../shared/data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" convert "$data/NY.gr.xz" "$work/ny.topo" >/dev/null
python3 - "$work/pairs.csv" <<'PY'
import random, sys
rnd = random.Random(1000)
rows = ["%d,%d" % (rnd.randint(1, 264346), rnd.randint(1, 264346)) for _ in range(1000)]
open(sys.argv[1], "w").write("from,to\n" + "\n".join(rows) + "\n")
PY

# timed NAME COMMAND...: one table row, the command's output in $work/NAME.out
timed() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/$name.time" "$@" >"$work/$name.out" 2>"$work/$name.err"
  read -r wall kb <"$work/$name.time"
  printf '| %s | %s s | %d MB |\n' "$name" "$wall" $((kb / 1024))
}

echo "| run | wall | peak RSS |"
echo "|---|---:|---:|"
timed "prepare, 1 thread" "$tool" prepare "$work/ny.topo" --threads 1
timed "prepare, $threads threads" "$tool" prepare "$work/ny.topo" --threads "$threads"
for search in dijkstra hierarchy; do
  for n in 1 "$threads"; do
    timed "route --pairs, $search, $n thread(s)" \
      "$tool" route "$work/ny.topo" --pairs "$work/pairs.csv" --search "$search" --threads "$n"
  done
done

for search in dijkstra hierarchy; do
  cmp -s "$work/route --pairs, $search, 1 thread(s).out" \
         "$work/route --pairs, $search, $threads thread(s).out" ||
    { echo "$search: output differs between 1 and $threads threads" >&2; exit 1; }
done
lengths() { cut -d, -f1-4 "$work/route --pairs, $1, 1 thread(s).out"; }
if [ "$(lengths dijkstra)" != "$(lengths hierarchy)" ]; then
  echo "the hierarchy's lengths differ from the search's" >&2
  exit 1
fi
echo
echo "same bytes on 1 and $threads threads in both searches; the same lengths both ways"
