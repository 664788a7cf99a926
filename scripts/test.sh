#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build
# (the end-to-end tests start their own X server), once more with AddressSanitizer
# and UndefinedBehaviorSanitizer, failing on any report; and every fuzz target
# for FUZZ_SECONDS (60 by default), all at once, failing on any finding.
#
# What measures nothing runs at once: the fuzzing, and beside it the checks
# and the two test builds, each followed by its tests but those labelled
# realtime. The builds and their tests run at a lower priority, so that every
# fuzzer keeps a processor. The tests labelled realtime measure real time: they
# run last, the normal build's and then the sanitized build's, with nothing
# else running, side by side as far as the processors each holds (ctest's
# PROCESSORS) allow. Every part runs whatever failed before it, and the
# failures are told at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs=$(nproc)
sanitizers=(ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  "LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp")
ticks=$(getconf CLK_TCK)

# Runs the command "$@" after the step's name $1 in a process of its own, then
# says how long it took: wall time, and the CPU time (user + system) of all it ran.
step() {
    local name=$1 start=${EPOCHREALTIME/./}
    shift
    (
        status=0
        "$@" || status=$?
        read -r -a stat </proc/$BASHPID/stat
        wall=$(((${EPOCHREALTIME/./} - start) / 100000))
        cpu=$(((stat[13] + stat[14] + stat[15] + stat[16]) * 10 / ticks))
        echo "test: $name: $((wall / 10)).$((wall % 10)) s, CPU $((cpu / 10)).$((cpu % 10)) s" >&2
        exit "$status"
    )
}

# Configures and builds directory $1 with the options after it, then runs its
# tests but the real-time ones.
build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DKLANGOSCOPE_TESTS=ON "$@" >/dev/null &&
        nice -n 10 cmake --build "$dir" -j"$jobs" &&
        (cd "$dir" && nice -n 10 ctest --output-on-failure -j"$jobs" -LE realtime)
}

realtime_tests() {
    (cd "$1" && ctest --output-on-failure -j"$jobs" -L realtime)
}

with_sanitizers() {
    export "${sanitizers[@]}"
    "$@"
}

mkdir -p build build-asan build-fuzz
declare -A running  # by directory, each with its log test.log
step "the fuzzing" with_sanitizers bash scripts/fuzz.sh >build-fuzz/test.log 2>&1 &
running[build-fuzz]=$!
step "the normal build and its tests but the real-time ones" \
    build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo >build/test.log 2>&1 &
running[build]=$!
step "the sanitized build and its tests but the real-time ones" with_sanitizers \
    build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DKLANGOSCOPE_SANITIZE=ON >build-asan/test.log 2>&1 &
running[build-asan]=$!

failed=()
step "the checks" bash scripts/checks.sh || failed+=("the checks above")
for dir in build-fuzz build build-asan; do
    wait "${running[$dir]}" || failed+=("$dir/test.log, shown above")
    cat "$dir/test.log"
done
step "the normal build's real-time tests" realtime_tests build || failed+=("the real-time tests of build/ above")
step "the sanitized build's real-time tests" with_sanitizers realtime_tests build-asan ||
    failed+=("the real-time tests of build-asan/ above")
if [ ${#failed[@]} -gt 0 ]; then
    printf 'test: failed: %s\n' "${failed[@]}" >&2
    exit 1
fi
