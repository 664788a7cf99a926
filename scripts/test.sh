#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build
# (the end-to-end tests start their own X server), once more with AddressSanitizer
# and UndefinedBehaviorSanitizer, failing on any report; and every fuzz target
# for FUZZ_SECONDS (60 by default), all at once, failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/checks.sh
jobs=$(nproc)
sanitizers=(ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  "LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp")

# The fuzzing runs while the two test builds are made: none of that measures
# time, and the tests that do run afterwards on a machine left to them.
mkdir -p build-fuzz
env "${sanitizers[@]}" bash scripts/fuzz.sh >build-fuzz/test-fuzz.log 2>&1 &
fuzzing=$!
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKLANGOSCOPE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
fuzzed=0
wait "$fuzzing" || fuzzed=$?
cat build-fuzz/test-fuzz.log
[ "$fuzzed" -eq 0 ] || { echo "test: the fuzzing failed" >&2; exit 1; }

(cd build && ctest --output-on-failure -j"$jobs")
(cd build-asan && env "${sanitizers[@]}" ctest --output-on-failure -j"$jobs")
