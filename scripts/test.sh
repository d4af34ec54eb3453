#!/usr/bin/env bash
# Sets up and runs every test: the Linux build, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the 32-bit Windows DLL under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --all
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

step "Linux build and tests"
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$jobs"
ctest --preset linux -j"$jobs"

step "Linux under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan -j"$jobs"
ctest --preset linux-asan -j"$jobs"

step "32-bit Windows DLL under Wine"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$jobs"
[[ -d "$WINEPREFIX" ]] || xvfb-run -a wineboot -i >/dev/null 2>&1 || true
# One virtual display for the whole run: the dialog tests need windows.
xvfb-run -a ctest --preset win32
wineserver -k 2>/dev/null || true
step "all tests passed"
