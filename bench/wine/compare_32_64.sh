#!/usr/bin/env bash
# The floor hosts side by side: the same program (floor_host.cpp) against the
# 64-bit libviapath.so and, under Wine, against the 32-bit viapath.dll, each
# timing stp beside its own breadth-first pass. Prints one Markdown table row
# per network, ending in the 32-bit / 64-bit stp ratio.
#
#   bench/wine/compare_32_64.sh [NETWORK ...]     default NY BAY grid_1e4 ... grid_4e6
#
# Environment:
#   BENCH_BUILD_DIR  the Release build with VIAPATH_BENCH=ON (default build/bench)
#   BENCH_CPU        the core both hosts are pinned to (default 2)
#   FLOOR_ROUNDS     rounds of 16 sources per host run (default 7)
#   FLOOR_REPEATS    host runs per build, 64- and 32-bit alternating; the table has
#                    the medians of the runs (default 1)
#   WIN32_DLL        a viapath.dll to time instead of building the win32 preset's
#   FLOOR_NO_BUILD=1 take the binaries as they are
# Without wine or the i686 compiler the 32-bit columns read n/a.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build/bench}"
cpu="${BENCH_CPU:-2}"
rounds="${FLOOR_ROUNDS:-7}"
repeats="${FLOOR_REPEATS:-1}"
networks=("$@")
[ ${#networks[@]} -gt 0 ] || networks=(NY BAY grid_1e4 grid_1e5 grid_1e6 grid_4e6)
wine_dir="$build/wine"
topo_dir="$wine_dir/topo"
mkdir -p "$topo_dir"

win32=0
command -v wine >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null && win32=1
if [ "${FLOOR_NO_BUILD:-0}" != 1 ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVIAPATH_BENCH=ON -DVIAPATH_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j4 --target viapath_bench viapath_floor_host viapath >/dev/null
  if [ $win32 = 1 ]; then
    if [ -z "${WIN32_DLL:-}" ]; then
      (cd "$root" && cmake --preset win32 >/dev/null && cmake --build --preset win32 -j4 --target viapath >/dev/null)
    fi
    # The host as a 32-bit Windows program; the library is the only thing that differs.
    i686-w64-mingw32-g++-posix -O3 -std=c++17 -static -I "$root/include" \
      -o "$wine_dir/viapath_floor_host.exe" "$root/bench/wine/floor_host.cpp"
  fi
fi
[ $win32 = 1 ] && cp "${WIN32_DLL:-$root/build/win32/viapath.dll}" "$wine_dir/viapath.dll"

host64() { taskset -c "$cpu" "$build/bench/viapath_floor_host" "$build/libviapath.so" "$1" "$rounds"; }
host32() {
  (cd "$wine_dir" && WINEDEBUG=-all taskset -c "$cpu" wine viapath_floor_host.exe viapath.dll \
     "$(winepath -w "$1" 2>/dev/null)" "$rounds" 2>/dev/null | tr -d '\r')
}
# The median of each column (3: stp, 4: BFS) over the runs in a file.
column_median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
medians() {
  local s b
  s="$(column_median "$1" 3)"; b="$(column_median "$1" 4)"
  awk -v s="$s" -v b="$b" 'BEGIN { printf "%.1f %.1f %.2f\n", s, b, s / b }'
}

echo "| network | nodes | arcs | 64-bit stp µs | 64-bit BFS µs | 64-bit stp / BFS |" \
     "32-bit stp µs | 32-bit BFS µs | 32-bit stp / BFS | 32-bit / 64-bit stp |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
runs="$(mktemp -d)"
trap 'rm -rf "$runs"' EXIT
for net in "${networks[@]}"; do
  topo="$topo_dir/$net.topo"
  # Written again when the generator is newer than the file.
  [ "$topo" -nt "$build/bench/viapath_bench" ] ||
    "$build/bench/viapath_bench" --write-topology="$net" --out="$topo_dir" >/dev/null || continue
  : > "$runs/64"; : > "$runs/32"
  for ((r = 0; r < repeats; ++r)); do
    host64 "$topo" >> "$runs/64"
    [ $win32 = 1 ] && host32 "$topo" >> "$runs/32"
  done
  read -r n a _ < "$runs/64"
  read -r s64 b64 r64 < <(medians "$runs/64")
  if [ -s "$runs/32" ]; then
    read -r s32 b32 r32 < <(medians "$runs/32")
    echo "| $net | $n | $a | $s64 | $b64 | $r64 | $s32 | $b32 | $r32 |" \
         "$(awk -v x="$s32" -v y="$s64" 'BEGIN { printf "%.2f", x / y }') |"
  else
    echo "| $net | $n | $a | $s64 | $b64 | $r64 | n/a | n/a | n/a | n/a |"
  fi
done
