#!/usr/bin/env bash
# The CPU time of `mus wav` (user and system, best of five, interleaved on a
# pinned processor) for a piece of 10922 records and 56:50.9 of sound, beside
# the plainest square wave a C programmer would write for the same file
# (build/naive_square), and the ratio: written to /dev/null, where the output
# costs nothing, and to a file.
#   [CPU=N] bash bench/wav_cpu.sh [BUILD_DIR]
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

# The two side by side: run in turn, five times each, on one pinned
# processor (CPU, 2 by default); the best CPU seconds of each, to OUT.
cpu=${CPU:-2}
pair() {
  /usr/bin/python3 - "$cpu" "$build/mus" "$build/naive_square" "$dir/LONG.MUS" "$1" <<'PY'
import resource, subprocess, sys
cpu, mus, naive, piece, out = sys.argv[1:]
commands = [[mus, "wav", piece, "-o", out], [naive, piece, out]]
best = [None, None]
for _ in range(5):
    for i, command in enumerate(commands):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(["taskset", "-c", cpu] + command, check=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        took = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best[i] = took if best[i] is None or took < best[i] else best[i]
print("%.3f %.3f" % tuple(best))
PY
}

"$build/mus" wav "$dir/LONG.MUS" -o "$dir/mus.wav"
printf 'piece: %s, %s bytes of WAV; processor %s\n' "$("$build/mus" dump "$dir/LONG.MUS" | tail -1)" \
  "$(stat -c %s "$dir/mus.wav")" "$cpu"
for out in /dev/null "$dir/out.wav"; do
  read -r mus_s naive_s < <(pair "$out")
  printf 'to %s:\n' "$([ "$out" = /dev/null ] && echo /dev/null || echo a file)"
  printf '  %-26s %8s s CPU\n' "mus wav" "$mus_s" "naive C square wave" "$naive_s"
  awk -v m="$mus_s" -v n="$naive_s" 'BEGIN { printf "  ratio: %.2fx the naive floor\n", m / n }'
done
