#!/usr/bin/env bash
# Installs the Debian packages Klangoscope needs that are not there yet, by set:
#   deps.sh run    building the program, the mus tool and what is installed, and running them
#   deps.sh web    those, and the browser build
#   deps.sh test   all of them, and what the tests, checks, fuzzing and benches need
#   deps.sh --table  prints the sets as the table of docs/testing.md, changing nothing
set -euo pipefail

# Each line: packages, then what they are for. One home for both. (The sets
# are read by name below.)
# shellcheck disable=SC2034
run=(
  "build-essential cmake pkg-config|building (C++20, CMake 3.22 or later)"
  "libsdl2-dev|the window, keyboard input and audio output"
  "libfreetype-dev fonts-pc|the build renders \`Px_IBM_VGA9.ttf\` into glyph data compiled into the binary (no font file at run time)"
  "libpng-dev|PNG files (\`src/image/\`): the icon's sizes, \`mus png\`, the screenshots"
  "nlohmann-json3-dev|\`mus build\`: reading JSON dumps back (header-only)"
  "libpugixml-dev libzip-dev|MusicXML scores read (pugixml, which expands no entity of a DOCTYPE), and \`.mxl\` archives unpacked"
  "libchafa-dev|the terminal host's pictures: sixel, kitty, iTerm2 or symbols"
  "libavcodec-dev libavformat-dev libavutil-dev libswscale-dev|\`mus video\`'s encoder module: H.264, VP9, FFV1, AAC, Opus and FLAC (Debian's FFmpeg has libx264, libvpx and libopus) in MP4, WebM and Matroska"
  "help2man|the manual pages, made from \`--help\` at build time"
  "dpkg-dev|the package: its dependencies from the linked libraries"
)
# shellcheck disable=SC2034
web=(
  "emscripten|the browser build (Debian's 3.1.6; with this image's Node.js it needs \`NODE_PATH=/usr/share/nodejs\`, which \`scripts/web.sh\` sets)"
)
# shellcheck disable=SC2034
test=(
  "libgtest-dev|unit and whole-program tests"
  "libbenchmark-dev|benchmarks"
  "xvfb xdotool imagemagick x11-utils|tests of the real window: a private X server, key presses and clicks, screenshots"
  "python3-xlib|the test of the close button: the message a window manager sends"
  "openbox|a window manager for the tests of fullscreen, which is asked of one"
  "python3-mido|an independent reader of the MIDI files \`mus midi\` writes; in the benches, the made cases of \`bench/made_cases.py\` and the reading \`build/line_quality\` measures against"
  "python3-pyte libsixel-bin xterm tmux|tests of the terminal host: a terminal emulator, a sixel decoder, a real terminal, a multiplexer inside it"
  "chromium chromium-driver python3-selenium|tests of the page in headless Chromium"
  "ffmpeg|\`ffmpeg\` and \`ffprobe\`, which read \`mus video\`'s files and the page's recording back in the tests; the command line is the floor of \`bench/video_speed.py\`"
  "npm openssl|axe-core, the page's accessibility check, from the npm registry into the build, its digest checked"
  "clang-format shellcheck cppcheck|\`scripts/checks.sh\`: layout, shell scripts, C++ findings"
  "groff-base man-db|the manual pages checked as man reads them"
  "desktop-file-utils appstream shared-mime-info bash-completion lintian|the checks of the install and the package"
  "clang-14 libfuzzer-14-dev|the fuzz targets (\`scripts/fuzz.sh\`)"
  "python3-pil abcmidi abcm2ps|benchmarks only: the peer PNG writer and drawer of \`bench/png_speed.sh\`; \`abc2midi\`, which turns abcmidi's example tunes into MIDI files for \`build/melody_choice\` and is the reference of \`bench/abc_reference.py\` and \`build/abc_speed\`; abcm2ps's sample tunes, which the reference compares too"
  "freedink-data faust-common mma liquidwar-data pinball-table-hurd-data|benchmarks only: MIDI files of the evaluation set of \`build/melody_choice\` and \`build/line_quality\` (\`bench/melody_labels.tsv\`)"
  "musescore3|benchmarks only: MusicXML made from the evaluation set's MIDI files, and MuseScore's own MIDI of it, in \`bench/musicxml_*\`"
)

case "${1:-}" in
  run) sets=(run) ;;
  web) sets=(run web) ;;
  test) sets=(run web test) ;;
  --table)
    echo "| Debian package | Set | What for |"
    echo "|---|---|---|"
    for set in run web test; do
      declare -n lines=$set
      for line in "${lines[@]}"; do
        read -ra names <<<"${line%%|*}"
        # shellcheck disable=SC2016  # the backquotes are Markdown's
        printf '| %s | %s | %s |\n' "$(printf '`%s`, ' "${names[@]}" | sed 's/, $//')" "$set" "${line#*|}"
      done
    done
    exit 0
    ;;
  *) echo "usage: $0 run|web|test|--table" >&2; exit 2 ;;
esac

# A package counts as there when it is installed, or when a command of its
# name is (this image's Node.js brings its own npm, which Debian's conflicts with).
missing=()
for set in "${sets[@]}"; do
  declare -n lines=$set
  for line in "${lines[@]}"; do
    for p in ${line%%|*}; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        command -v "$p" >/dev/null || missing+=("$p")
    done
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
