#!/bin/bash
# Conversion of OpenStreetMap extracts (a benchmark, not a test): `viapath
# convert` beside `osmium fileinfo -e` (Debian: osmium-tool) reading the same
# file in the same run, on Andorra and on a synthetic extract of about a
# million nodes. Median wall time of 5 runs and the largest resident memory,
# as a markdown table. Usage: bench/osm/run.sh [BUILD_DIR] (default
# build/linux); reads Andorra from ../shared/data/osm or VIAPATH_DATA.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool=${1:-$root/build/linux}/tools/viapath
andorra=${VIAPATH_DATA:-$root/../shared/data}/osm/andorra.osm.pbf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/bench/osm/synthetic_extract.py" "$work/synthetic.osm.pbf" 378

# "seconds kilobytes" of one run (the time to the microsecond, not /usr/bin/time's
# hundredths).
measure() {
  local s e kb
  s=$(date +%s.%N)
  kb=$(/usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1)
  e=$(date +%s.%N)
  echo "$(echo "$e - $s" | bc -l) $kb"
}
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

echo "| extract | OSM nodes | viapath convert (s) | osmium fileinfo -e (s) | time ratio | viapath memory (MB) | bytes per OSM node | osmium memory (MB) |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for file in "$andorra" "$work/synthetic.osm.pbf"; do
  nodes=$(osmium fileinfo -e -g data.count.nodes "$file")
  : >"$work/v" && : >"$work/o"
  for _ in 1 2 3 4 5; do
    measure "$tool" convert "$file" "$work/out.topo" >>"$work/v"
    measure osmium fileinfo -e "$file" >>"$work/o"
  done
  vt=$(cut -d' ' -f1 "$work/v" | median); ot=$(cut -d' ' -f1 "$work/o" | median)
  vm=$(cut -d' ' -f2 "$work/v" | sort -n | tail -1); om=$(cut -d' ' -f2 "$work/o" | sort -n | tail -1)
  awk -v f="$(basename "$file")" -v n="$nodes" -v vt="$vt" -v ot="$ot" -v vm="$vm" -v om="$om" \
    'BEGIN { printf "| %s | %d | %.3f | %.3f | %.1f | %.1f | %.0f | %.1f |\n",
             f, n, vt, ot, vt / ot, vm / 1024, vm * 1024 / n, om / 1024 }'
done
