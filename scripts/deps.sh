#!/usr/bin/env bash
# Installs the Debian packages Klangoscope needs that are not there yet.
set -euo pipefail

packages=(
  build-essential cmake pkg-config   # compiler and build
  libsdl2-dev                        # window, keyboard, audio
  libfreetype-dev fonts-pc           # the CP437 font, turned into glyph data at build time
  libpng-dev                         # PNG files: the icon's sizes, mus png, the screenshots
  libgtest-dev libbenchmark-dev      # tests and benchmarks
  nlohmann-json3-dev                 # mus: JSON dumps read back
  xvfb xdotool imagemagick x11-utils # tests of the real window: X server, keys, screenshots
  python3-xlib                       # the close button's message, as a window manager sends it
  python3-mido                       # an independent reader of the MIDI files mus midi writes
  clang-format shellcheck cppcheck   # scripts/checks.sh: layout, shell scripts, C++ findings
  help2man groff-base                # the manual pages, made from --help at build time and checked
  dpkg-dev                           # the .deb: its dependencies from the linked libraries
  desktop-file-utils appstream       # the install's checks: desktop entry and metainfo validators,
  shared-mime-info bash-completion   #   the MIME package read, the completions run
  lintian man-db                     #   the .deb checked, the manual pages checked as man reads them
  openbox                            # a window manager, which fullscreen is asked of, for the e2e test
  libchafa-dev                       # the terminal host's pictures: sixel, kitty, iTerm2 or symbols
  python3-pyte libsixel-bin xterm    # tests of the terminal host: a terminal emulator, a sixel decoder, a real terminal
  emscripten                         # the browser build
  chromium chromium-driver python3-selenium  # tests of the page in a headless browser
  clang-14 libfuzzer-14-dev          # scripts/fuzz.sh: the fuzz targets under libFuzzer
  python3-pil                        # bench only: bench/png_speed.sh's peer PNG writer
  abcmidi                            # bench only: abc2midi, for abcmidi's tunes in bench/melody_choice and bench/abc_*
  abcm2ps                            # bench only: its sample tunes, for bench/abc_reference.py
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
