#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build
# (the end-to-end tests start their own X server), once more with AddressSanitizer
# and UndefinedBehaviorSanitizer, failing on any report; then every fuzz target
# for FUZZ_SECONDS (60 by default), all at once, failing on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/checks.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKLANGOSCOPE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
(cd build-asan && ctest --output-on-failure -j"$jobs")

bash scripts/fuzz.sh
