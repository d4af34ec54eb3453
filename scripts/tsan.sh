#!/usr/bin/env bash
# Runs the thread tests under ThreadSanitizer: a thousand
# exports with the button pressed at random moments, the export tests with
# several threads, the I/O and out-of-memory faults of the export, queries
# from many threads on one network and calls back into a network from its
# own call's callbacks, and the hierarchy built on several threads and
# queried from several at once; then the Python package's threads on one
# hierarchy (this build's library, libtsan preloaded into Debian's Python) and
# the command's route --pairs on several threads.
# Builds in build/tsan (its own configuration; the ASan/UBSan switch stays
# off there, the two sanitizers do not mix). Exits non-zero on any failed
# test or any race report.
#
# Usage: bash scripts/tsan.sh [number of stress exports, default 1000]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000}"
build=build/tsan

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIAPATH_SANITIZE=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" --target viapath_tests viapath viapath_tool -j4

filter='FaultsCancelStress.*:FaultsExportView.*:FaultsIoExport.*:FaultsOutOfMemory.TableExport*:TableExport*'
filter+=':NetworkThreads.*:Reentry.*:Hierarchy*:ExtHierarchy*'
# ThreadSanitizer needs a fixed address layout on kernels with many bits of
# mmap randomisation; setarch -R turns randomisation off for this run only.
launcher=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  launcher=(setarch "$(uname -m)" -R)
fi
log="$build/tsan.log"
rm -f "$build"/tsan-report.*
check_reports() {
  local reports
  reports=$(ls "$build"/tsan-report.* 2>/dev/null || true)
  if [ -n "$reports" ]; then
    cat $reports
    echo "tsan.sh: ThreadSanitizer reported a problem (see $reports)" >&2
    exit 1
  fi
}
status=0
VIAPATH_STRESS_RUNS="$runs" \
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 log_path=$PWD/$build/tsan-report" \
  "${launcher[@]}" "$build/tests/viapath_tests" --gtest_filter="$filter" 2>&1 | tee "$log" || status=$?
check_reports
if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
  echo "tsan.sh: tests failed (exit $status)" >&2
  exit 1
fi

# Threads in the Python package and in the command; reports go to their own
# files, since the tool's tests compare standard error byte for byte.
export TSAN_OPTIONS="exitcode=66 log_path=$PWD/$build/tsan-report"
if /usr/bin/python3 -c "import pytest" 2>/dev/null; then
  VIAPATH_LIBRARY="$PWD/$build/libviapath.so" "${launcher[@]}" \
    env LD_PRELOAD="$(g++ -print-file-name=libtsan.so)" \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider \
    bindings/python/tests/test_hierarchy_threads.py bindings/python/tests/test_threads.py ||
    { echo "tsan.sh: the Python thread tests failed" >&2; exit 1; }
else
  echo "tsan.sh: no pytest for /usr/bin/python3; the Python thread tests are left out"
fi
for test in pairs_threads via_search; do
  VIAPATH_TOOL="$PWD/$build/tools/viapath" "${launcher[@]}" python3 "tools/tests/test_$test.py" ||
    { echo "tsan.sh: tools/tests/test_$test.py failed" >&2; exit 1; }
done
check_reports
echo "tsan.sh: no data race, every test passed"
