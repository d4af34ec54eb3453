#!/usr/bin/env bash
# Sets up and runs every test: the Linux build, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the 32-bit Windows DLL under Wine on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --all
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }

step "Linux build and tests"
python3 scripts/check_layers.py
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$jobs"
ctest --preset linux -j"$jobs"
ctest --preset linux-slow -j"$jobs"

step "Installed tree: find_package, pkg-config, the README's host"
bash scripts/check_install.sh build/linux

step "Linux under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan -j"$jobs"
ctest --preset linux-asan -j"$jobs"

step "The table export's threads under ThreadSanitizer"
bash scripts/tsan.sh

step "32-bit Windows DLL under Wine"
# The tests make their own 32-bit Wine prefix in the build directory, and the
# dialog tests their own virtual displays (Xvfb); they run in parallel.
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j"$jobs"
ctest --preset win32 -j"$jobs"

step "64-bit Windows DLL under 64-bit Wine, and the MSVC-mode host"
cmake --preset win64 >/dev/null && cmake --build --preset win64 -j"$jobs" && ctest --preset win64 -j"$jobs"

step "Fuzzing the topology reader and the call sequences (60 s each)"
bash scripts/fuzz.sh --seconds "${VIAPATH_FUZZ_SECONDS:-60}"

step "all tests passed"
