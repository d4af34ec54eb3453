#!/usr/bin/env bash
# The largest full grid (all links two-way, lengths 1) that a 32-bit viapath.dll
# loads by ReadTopoFile and searches with stp and stps under Wine, each size in
# a process of its own; the far corner's distance is checked against the grid's.
#
#   bench/wine/capacity.sh [SIDE ...]      default 2500 2800 3080 3162 3536 3874
#
# Environment:
#   WIN32_DLL  the DLL to measure (default build/win32/viapath.dll)
#   SCRATCH    where the grid files go (default /tmp); each is 24 bytes a link
#   LAA=1      the host marked large-address-aware (4 GiB under Wine instead of 2)
# Prints one Markdown row per side: side, arcs, the host's outcome.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dll="${WIN32_DLL:-$root/build/win32/viapath.dll}"
scratch="${SCRATCH:-/tmp}/viapath_capacity"
sides=("$@")
[ ${#sides[@]} -gt 0 ] || sides=(2500 2800 3080 3162 3536 3874)
mkdir -p "$scratch"
flags=()
[ "${LAA:-0}" = 1 ] && flags+=(-Wl,--large-address-aware)
g++ -O2 -std=c++17 -I "$root/bench" -I "$root/include" -o "$scratch/writer" \
  "$root/bench/wine/capacity_host.cpp" -ldl
i686-w64-mingw32-g++-posix -O2 -std=c++17 -static "${flags[@]}" -I "$root/bench" -I "$root/include" \
  -o "$scratch/capacity_host.exe" "$root/bench/wine/capacity_host.cpp"
cp "$dll" "$scratch/viapath.dll"
note=""; [ "${LAA:-0}" = 1 ] && note=", host large-address-aware"
echo "| grid side | arcs | outcome$note |"
echo "|---:|---:|---|"
for s in "${sides[@]}"; do
  "$scratch/writer" write "$s" "$s" "$scratch/grid.topo"
  out=$(cd "$scratch" &&
        WINEDEBUG=-all wine capacity_host.exe load viapath.dll grid.topo "$s" "$s" 2>/dev/null |
        tr -d '\r' | tail -1 || true)
  echo "| $s | $((4 * s * (s - 1))) | $out |"
done
rm -f "$scratch/grid.topo"
