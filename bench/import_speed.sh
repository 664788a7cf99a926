#!/usr/bin/env bash
# How `mus import` grows with the size of a MIDI file: one track of N short
# notes for N from 16000 to a million, the wall time of the import (which
# refuses a part past 10922 records only after reading the whole file), and
# beside it the time python3-mido takes to read the same file, as a peer.
#   bash bench/import_speed.sh [build/mus]
set -euo pipefail
mus=${1:-build/mus}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

make_file() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import struct, sys
notes, path = int(sys.argv[1]), sys.argv[2]
body = bytearray()
for i in range(notes):
    key = 60 + i % 12
    body += bytes([0, 0x90, key, 100, 10, 0x80, key, 64])
body += bytes([0, 0xFF, 0x2F, 0])
header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 500)
open(path, "wb").write(header + b"MTrk" + struct.pack(">I", len(body)) + body)
PY
}

seconds() { local start; start=$(date +%s%N); "$@" >/dev/null 2>&1 || true; echo $(( $(date +%s%N) - start )); }

printf '%9s %12s %14s %12s %8s\n' notes "mus import" "ns a note" "mido read" ratio
for notes in 16000 100000 1000000; do
  file="$dir/n$notes.mid"
  make_file "$notes" "$file"
  ns=$(seconds "$mus" import "$file" -o "$dir/out.MUS")
  peer=$(seconds /usr/bin/python3 -c "import mido, sys; mido.MidiFile(sys.argv[1])" "$file")
  awk -v n="$notes" -v ns="$ns" -v peer="$peer" 'BEGIN {
    printf "%9d %10.3f s %14.1f %10.3f s %7.1fx\n", n, ns / 1e9, ns / n, peer / 1e9, peer / ns }'
done
