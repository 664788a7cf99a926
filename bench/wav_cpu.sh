#!/usr/bin/env bash
# The CPU time of `mus wav` (user and system, best of three) for a piece of
# 10922 records and 56:50.9 of sound, beside the plainest square wave a C
# programmer would write for the same file (build/naive_square), and the ratio.
#   bash bench/wav_cpu.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

/usr/bin/python3 - "$dir/long.txt" <<'PY'
import sys
names = ["C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5"]
words = ["%s=%d" % (names[i % 8], 313 if i % 10 < 3 else 312) for i in range(10922)]
open(sys.argv[1], "w").write(" ".join(words) + "\n")
PY
"$build/mus" build "$dir/long.txt" -o "$dir/LONG.MUS"

# Best CPU seconds of three runs of the command.
cpu() {
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys
best = None
for _ in range(3):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(sys.argv[1:], check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    took = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    best = took if best is None or took < best else best
print("%.3f" % best)
PY
}

mus_s=$(cpu "$build/mus" wav "$dir/LONG.MUS" -o "$dir/mus.wav")
naive_s=$(cpu "$build/naive_square" "$dir/LONG.MUS" "$dir/naive.wav")
printf 'piece: %s, %s bytes of WAV\n' "$("$build/mus" dump "$dir/LONG.MUS" | tail -1)" "$(stat -c %s "$dir/mus.wav")"
printf '%-28s %8s s CPU\n' "mus wav" "$mus_s" "naive C square wave" "$naive_s"
awk -v m="$mus_s" -v n="$naive_s" 'BEGIN { printf "ratio: %.2fx the naive floor\n", m / n }'
