#!/usr/bin/env bash
# Whether the MusicXML import plays what MuseScore plays. For every MIDI file
# of the evaluation set (bench/melody_labels.tsv; abcmidi's tunes through
# abc2midi), MuseScore 3 makes a score as .musicxml and as .mxl, and from the
# .musicxml its own MIDI file; then build/musicxml_match imports each score
# and MuseScore's MIDI of it, and prints for each the part taken unasked and
# how many parts give the same line note for note, with the first difference.
# A score with a transposing part (a clarinet in B flat) is checked the same
# way. The conversions are made in parallel and kept in build/musicxml-cache/.
#   bash bench/musicxml_match.sh [build]
set -euo pipefail
build=${1:-build}
cache=$build/musicxml-cache
mkdir -p "$cache"
bench=$(cd "$(dirname "$0")" && pwd)
command -v mscore3 >/dev/null || { echo "musicxml_match: needs mscore3 (Debian's musescore3)" >&2; exit 2; }

# NAME TAB SOURCE for every file of the set, NAME from its path.
sources() {
  grep -v '^#' "$bench/melody_labels.tsv" | cut -f2 | while read -r source; do
    name=$(basename "${source#abc:}"); name=${name%.*}
    printf '%s\t%s\n' "$name" "$source"
  done
  printf '%s\t%s\n' transposing "transposing:$bench/musicxml_transposing.musicxml"
}

# One file's conversions, each made once: the score from the MIDI file (or
# abc2midi's of the tune), the .mxl beside it, MuseScore's MIDI of the score.
convert() {
  local name=$1 source=$2 dir=$3 midi
  export QT_QPA_PLATFORM=offscreen
  case $source in
    abc:*) midi=$dir/$name.abc.mid
           [ -s "$midi" ] || abc2midi "${source#abc:}" -o "$midi" -silent >/dev/null 2>&1 || true ;;
    transposing:*) cp "${source#transposing:}" "$dir/$name.musicxml"; midi= ;;
    *) midi=$source ;;
  esac
  if [ -n "$midi" ]; then
    [ -s "$dir/$name.musicxml" ] || timeout 300 mscore3 -o "$dir/$name.musicxml" "$midi" >/dev/null 2>&1 || true
  fi
  [ -s "$dir/$name.mxl" ] || timeout 300 mscore3 -o "$dir/$name.mxl" "$dir/$name.musicxml" >/dev/null 2>&1 || true
  [ -s "$dir/$name.muse.mid" ] || timeout 300 mscore3 -o "$dir/$name.muse.mid" "$dir/$name.musicxml" >/dev/null 2>&1 || true
}
# The same for a line of sources.
convert_line() { convert "${1%%$'\t'*}" "${1#*$'\t'}" "$2"; }
export -f convert convert_line

sources | xargs -P "${JOBS:-6}" -d '\n' -I{} bash -c "convert_line \"\$1\" \"\$2\"" _ {} "$cache"
sources | cut -f1 | "$build/musicxml_match" "$cache"
