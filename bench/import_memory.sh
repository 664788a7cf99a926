#!/usr/bin/env bash
# The peak memory of `mus import` as the notes of the parts it does not take
# grow: a file of a 200-note tune (track 1, taken) beside N notes of another
# part, for N from 16000 to a million, each peak (maximum resident set) beside
# the size of the file and the peak of python3-mido reading the same file, a
# peer that holds every event.
#   bash bench/import_memory.sh [build/mus]
set -euo pipefail
mus=${1:-build/mus}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

make_file() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import struct, sys
notes, path = int(sys.argv[1]), sys.argv[2]
def track(body):
    body += bytes([0, 0xFF, 0x2F, 0])
    return b"MTrk" + struct.pack(">I", len(body)) + body
tune = bytearray()
for i in range(200):
    key = 60 + (0, 2, 4, 5, 7, 5, 4, 2)[i % 8]
    tune += bytes([0, 0x90, key, 100, 0x81, 0x70, 0x80, key, 64])
other = bytearray()
for i in range(notes):
    key = 48 + i % 12
    other += bytes([0, 0x91, key, 100, 10, 0x81, key, 64])
header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, 500)
open(path, "wb").write(header + track(tune) + track(other))
PY
}

# The peak resident set of a command in KiB.
peak() {
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

printf '%9s %10s %16s %16s\n' notes "file KiB" "mus import KiB" "mido read KiB"
for notes in 16000 100000 1000000; do
  file="$dir/n$notes.mid"
  make_file "$notes" "$file"
  rm -f "$dir/out.MUS"
  mus_kib=$(peak "$mus" import "$file" --track 1 -o "$dir/out.MUS")
  [ -s "$dir/out.MUS" ] || { echo "import_memory: mus import failed on $file" >&2; exit 1; }
  mido_kib=$(peak /usr/bin/python3 -c 'import mido, sys; mido.MidiFile(sys.argv[1])' "$file")
  printf '%9d %10d %16d %16d\n' "$notes" $(( $(stat -c %s "$file") / 1024 )) "$mus_kib" "$mido_kib"
done
