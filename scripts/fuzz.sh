#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers (into
# build-fuzz/) and runs them all at once, each for FUZZ_SECONDS (60 by default),
# failing on any crash, leak or timeout. Names given as arguments (loader,
# notation, json, midi, abc, presentation, roundtrip, terminal_input, musicxml) run only those. Each target starts from its
# seeds, the inputs its earlier runs kept (build-fuzz/fuzz-corpus/TARGET/) and
# its reproducers; a reproducer it finds is written to tests/fuzz/regressions/TARGET/,
# where the test build replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

seconds=${FUZZ_SECONDS:-60}
build="build-fuzz"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(loader notation json midi abc presentation roundtrip terminal_input musicxml)
for t in "${targets[@]}"; do
    [ -f tests/fuzz/"$t".cpp ] || { echo "fuzz: no target '$t'" >&2; exit 2; }
done

# The longest input of a target, where the default (the longest seed, at least
# 4096 bytes) is too short: a loader input runs past the largest loadable file
# (10922 records of 5 bytes).
declare -A lengths=([loader]=65536)

CC=clang-14 CXX=clang++-14 cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLANGOSCOPE_FUZZ=ON >/dev/null
# The Makefiles make targets named together one after another: all of them are one target.
goals=(fuzz_seeds "${targets[@]/#/fuzz_}")
[ $# -gt 0 ] || goals=(fuzz_all)
cmake --build $build -j"$(nproc)" --target "${goals[@]}"

mkdir -p $build/fuzz-logs
declare -A runs
for t in "${targets[@]}"; do
    corpus=$build/fuzz-corpus/$t
    kept=tests/fuzz/regressions/$t
    mkdir -p "$corpus" "$kept"
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$kept/")
    [ ! -f tests/fuzz/"$t".dict ] || options+=(-dict=tests/fuzz/"$t".dict)
    [ -z "${lengths[$t]:-}" ] || options+=(-max_len="${lengths[$t]}")
    $build/fuzz_"$t" "${options[@]}" "$corpus" $build/fuzz-seeds/"$t" "$kept" >$build/fuzz-logs/"$t".log 2>&1 &
    runs[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
    log=$build/fuzz-logs/$t.log
    if wait "${runs[$t]}"; then
        edges=$(sed -n 's/.*(\([0-9]*\) inline 8-bit counters).*/\1/p' "$log" | head -1)
        summary=$(sed -n -E 's/^#([0-9]+)[[:space:]]+DONE +cov: ([0-9]+) .* exec\/s: ([0-9]+).*/\1 runs (\3 a second), \2 edges/p' "$log" | tail -1)
        echo "fuzz: $t: no fault in $seconds s: $summary of ${edges:-?} reached, corpus $(find "$build/fuzz-corpus/$t" -type f | wc -l) inputs"
    else
        failed=1
        tail -n 40 "$log" >&2
        echo "fuzz: $t: FAULT (whole log: $log); the reproducer is in tests/fuzz/regressions/$t/:" \
            "fix the fault, keep the file" >&2
    fi
done
exit $failed
