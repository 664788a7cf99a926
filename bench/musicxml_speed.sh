#!/usr/bin/env bash
# How fast `mus import` reads a MusicXML score: a score of 10000 notes (a
# part of two staves, a line of eighths over held chords of the other hand),
# as .musicxml and as .mxl, imported to a note file, against MuseScore 3
# converting the same score to MIDI; the best wall time of three runs each,
# and the ratio.
#   bash bench/musicxml_speed.sh [build/mus]
set -euo pipefail
mus=${1:-build/mus}
command -v mscore3 >/dev/null || { echo "musicxml_speed: needs mscore3 (Debian's musescore3)" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

/usr/bin/python3 - "$dir/score.musicxml" <<'PY'
import sys
notes, line, measures = 0, [], []
steps = ["C", "D", "E", "F", "G", "A", "B"]
while notes < 10000:
    body = ['<measure number="%d">' % (len(measures) + 1)]
    if not measures:
        body.append("<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                    "<staves>2</staves></attributes><direction><sound tempo=\"132\"/></direction>")
    for i in range(8):
        n = len(measures) * 8 + i
        body.append("<note><pitch><step>%s</step><octave>%d</octave></pitch><duration>1</duration>"
                    "<voice>1</voice><type>eighth</type><staff>1</staff></note>" % (steps[n % 7], 4 + n // 7 % 2))
    body.append("<backup><duration>8</duration></backup>")
    for i, step in enumerate(["C", "E", "G"]):
        body.append("<note>%s<pitch><step>%s</step><octave>3</octave></pitch><duration>8</duration>"
                    "<voice>5</voice><type>whole</type><staff>2</staff></note>" % ("<chord/>" if i else "", step))
    notes += 11
    measures.append("".join(body) + "</measure>")
open(sys.argv[1], "w").write('<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="3.1"><part-list>'
                             '<score-part id="P1"><part-name>Piano</part-name></score-part></part-list>'
                             '<part id="P1">' + "\n".join(measures) + "</part></score-partwise>\n")
print(notes, "notes in", len(measures), "measures", file=sys.stderr)
PY
export QT_QPA_PLATFORM=offscreen
mscore3 -o "$dir/score.mxl" "$dir/score.musicxml" >/dev/null 2>&1

# The best of three runs, in nanoseconds.
best() {
  local least=0 start took
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "musicxml_speed: failed: $*" >&2; exit 1; }
    took=$(( $(date +%s%N) - start ))
    { [ "$least" -eq 0 ] || [ "$took" -lt "$least" ]; } && least=$took
  done
  echo "$least"
}

printf '%-10s %14s %16s %8s\n' score "mus import" "mscore3 to MIDI" ratio
for kind in musicxml mxl; do
  ours=$(best "$mus" import "$dir/score.$kind" -o "$dir/out.MUS")
  peer=$(best mscore3 -o "$dir/out.mid" "$dir/score.$kind")
  awk -v k="$kind" -v ours="$ours" -v peer="$peer" 'BEGIN {
    printf "%-10s %12.3f s %14.3f s %7.1fx\n", k, ours / 1e9, peer / 1e9, peer / ours }'
done
