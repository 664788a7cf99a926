#!/usr/bin/env bash
# How fast `mus wav` renders: a piece's playing time over the wall time the
# rendering takes (best of five), on the longest built sample unless a file is given.
#   bash bench/wav_speed.sh [build/mus] [FILE.MUS]
set -euo pipefail
mus=${1:-build/mus}
# shellcheck disable=SC2012  # ls -S sorts by size; the built samples have plain names
piece=${2:-$(ls -S "$(dirname "$mus")"/samples/*.MUS | head -1)}
out=$(mktemp --suffix=.wav)
trap 'rm -f "$out"' EXIT

# The dump's final line ends with the playing time as [h:]m:ss.mmm.
playing=$("$mus" dump "$piece" | tail -1 | awk '{print $3}')
playing_s=$(awk -F: -v t="$playing" 'BEGIN { n = split(t, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }')

best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$mus" wav "$piece" -o "$out"
  took=$(( $(date +%s%N) - start ))
  if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
done
awk -v p="$playing_s" -v ns="$best" -v f="$piece" 'BEGIN {
  printf "%s: %.1f s of music rendered in %.1f ms: %.0f times real time\n", f, p, ns / 1e6, p / (ns / 1e9) }'
