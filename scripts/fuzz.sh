#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build/fuzz and runs
# each for a bounded time, starting from the committed seeds in fuzz/corpus.
#
#   bash scripts/fuzz.sh                 60 s per target
#   bash scripts/fuzz.sh --seconds 600   longer runs
#   bash scripts/fuzz.sh --seconds 60 --target fuzz_engine_calls
#
# Exits non-zero on any finding (crash, invariant violation, sanitizer report,
# timeout, memory blow-up); the input that caused it is left in
# build/fuzz/findings/<target>/ and printed. The corpus that the runs grow is
# kept in build/fuzz/corpus/<target>/, so later runs continue from it; the
# committed seeds are never changed.
set -euo pipefail

seconds=60
targets=(fuzz_topology_reader fuzz_engine_calls fuzz_tool_text fuzz_tool_topology)
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --target) targets=("$2"); shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "fuzz.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -lt 1 ]]; then
  echo "fuzz.sh: --seconds needs a positive whole number" >&2; exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"

# clang and its sanitizer/fuzzer run-time libraries; the tool's targets read xz and gzip data.
bash "$root/scripts/install_missing.sh" clang libclang-rt-14-dev liblzma-dev zlib1g-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIAPATH_FUZZ=ON -DVIAPATH_TESTS=OFF >/dev/null
cmake --build "$build" -j4 --target "${targets[@]}"

status=0
summary=()
# The targets run side by side, each for the whole time.
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  echo "== $t: $seconds s"
  "$build/fuzz/$t" "$corpus" "$root/fuzz/corpus/$t" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$build/$t.log" 2>&1 &
  echo $! >"$build/$t.pid"
done
for t in "${targets[@]}"; do
  log="$build/$t.log"
  set +e
  wait "$(cat "$build/$t.pid")"
  rc=$?
  set -e
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  if [[ $rc -ne 0 ]]; then
    status=1
    echo "!! $t: finding (exit $rc); log $log"
    grep -m 20 -E 'invariant violated|ERROR: |runtime error|SUMMARY|Test unit written' "$log" || true
    summary+=("$t: FINDING after ${execs:-?} executions (see $log)")
  else
    summary+=("$t: ${execs:-?} executions, ${rate:-?} exec/s, ${cov:-?}, no finding")
  fi
done

echo "== summary ($seconds s per target)"
printf '%s\n' "${summary[@]}"
exit $status
