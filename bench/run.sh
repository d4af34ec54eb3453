#!/usr/bin/env bash
# Builds and runs the benchmark suite, then writes the tables and the plot.
#
#   bench/run.sh [viapath_bench options]     e.g. --max-grid-nodes=1000000 --reps=3
#
# Installs what is missing (Google Benchmark, Boost.Graph, LEMON, gnuplot),
# configures a Release build of its own (build/bench, or $BENCH_BUILD_DIR)
# with VIAPATH_BENCH=ON, builds, checks that all implementations agree, times
# them, measures viapath's memory, and writes:
#   $BUILD/results/table.md, memory.md, growth.dat, run.log
#   docs/performance.png and the table block of docs/performance.md
#   (unless BENCH_NO_DOCS=1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build/bench}"
results="$build/results"

need=()
[ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -e /usr/include/boost/graph/compressed_sparse_row_graph.hpp ] || need+=(libboost-graph-dev)
[ -e /usr/include/lemon/dijkstra.h ] || need+=(liblemon-dev)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
command -v xz >/dev/null || need+=(xz-utils)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIAPATH_BENCH=ON -DVIAPATH_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target viapath_bench viapath_bench_export viapath_floor_host viapath
mkdir -p "$results"
bin="$build/bench/viapath_bench"

"$bin" --out="$results" --benchmark_color=false "$@" 2>&1 | tee "$results/run.log"

# One process per measurement: inslink = the records as they are, oneway = two
# one-way links per two-way record, topo = ReadTopoFile, bgl = Boost.Graph's CSR.
{
  echo "| network | path | nodes | arcs | resident MiB after stp, stps | bytes per arc |" \
       "resident MiB after the load | peak MiB during it | peak / resident |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|"
  for net in NY BAY grid_1e4 grid_1e5 grid_1e6 fla_like grid_4e6; do
    for path in bgl inslink oneway topo; do
      "$bin" --memory=$net --memory-path=$path --out="$results"
    done
  done
} > "$results/memory.md"
cat "$results/memory.md"

# The table export: one thread against all cores, beside the disk's own rate.
"$build/bench/export/viapath_bench_export" --benchmark_format=csv 2>/dev/null > "$results/export.csv"
sh "$root/bench/export/compare_with_dd.sh" > "$results/dd.txt" 2>&1
awk -F, -v cores="$(nproc)" '
  /^"BM_Export/ { split($1, p, "/"); mode = substr(p[2], 6); thr = substr(p[3], 9)
                  t[mode "," thr] = $3; rate[mode "," thr] = $6 }
  END {
    print "| mode | table MB | one thread ms | all cores ms | speed-up | speed-up / cores | all-cores MB/s |"
    print "|---|---:|---:|---:|---:|---:|---:|"
    for (m = 0; m <= 1; m++) {
      one = t[m ",1"]; all = t[m ",0"]
      printf "| %d | %d | %.0f | %.0f | %.2f | %.2f | %.0f |\n", m, (m ? 800 : 400), one, all,
             one / all, one / all / cores, rate[m ",0"] / 1e6
    }
  }' "$results/export.csv" > "$results/export.md"
{ echo; echo "dd of the same sizes into the same directory (a fresh file each time; with fsync, then without):"
  echo; echo '```'; cat "$results/dd.txt"; echo '```'; } >> "$results/export.md"
cat "$results/export.md"

# The floor hosts: the same program against libviapath.so and, under Wine,
# against the 32-bit viapath.dll, each beside its own breadth-first pass.
# shellcheck disable=SC2086  # the networks are a list of words
BENCH_BUILD_DIR="$build" "$root/bench/wine/compare_32_64.sh" ${BENCH_WINE_NETWORKS:-} > "$results/wine.md"
cat "$results/wine.md"

{
  echo "- $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores, $(free -g | awk '/Mem:/{print $2}') GiB"
  echo "- $(uname -sr), $(c++ --version | sed -n 1p)"
  echo "- Boost $(grep -m1 '#define BOOST_LIB_VERSION' /usr/include/boost/version.hpp | cut -d'"' -f2)," \
       "LEMON $(dpkg-query -W -f='${Version}' liblemon-dev 2>/dev/null)," \
       "Google Benchmark $(dpkg-query -W -f='${Version}' libbenchmark-dev 2>/dev/null)"
  echo "- run: $(date -u +%Y-%m-%dT%H:%MZ)"
} > "$results/machine.md"

gnuplot <<GP
set terminal pngcairo size 900,600 font ",11"
set output "$results/performance.png"
set title "One-to-all search on road-like grids"
set xlabel "nodes"
set ylabel "median time per search (ms)"
set logscale xy
set key top left
set grid
plot "$results/growth.dat" using 1:(\$2/1000) with linespoints lw 2 title "viapath", \
     "" using 1:(\$3/1000) with linespoints title "BGL CSR + Dijkstra (no color map)", \
     "" using 1:(\$4/1000) with linespoints title "LEMON StaticDigraph + Dijkstra", \
     "" using 1:(\$5/1000) with linespoints title "breadth-first floor"
GP

if [ "${BENCH_NO_DOCS:-0}" != 1 ]; then
  cp "$results/performance.png" "$root/docs/performance.png"
  doc="$root/docs/performance.md"
  block="$results/block.md"
  { echo "#### Machine"; echo; cat "$results/machine.md"; echo; cat "$results/table.md"; echo
    echo "### The floor host: stp through the C functions beside a breadth-first pass in the same program (64-bit libviapath.so; 32-bit viapath.dll under Wine)"; echo
    cat "$results/wine.md"; echo
    echo "### Memory of viapath (fresh process: insLink of every link, one stp, one stps)"; echo
    cat "$results/memory.md"; echo
    echo "### Table export (SaveStpFile's rows, 10,000-node grid, headless view, \$VIAPATH_BENCH_DIR or /tmp)"; echo
    cat "$results/export.md"; } > "$block"
  if [ -f "$doc" ] && grep -q '<!-- bench:begin -->' "$doc"; then
    awk -v block="$block" '
      /<!-- bench:begin -->/ { print; while ((getline line < block) > 0) print line; skip = 1; next }
      /<!-- bench:end -->/ { skip = 0 }
      !skip' "$doc" > "$doc.new" && mv "$doc.new" "$doc"
  fi
fi
echo "results in $results"
