#!/usr/bin/env bash
# Installs what is missing, builds Klangoscope for the browser into build-web/
# (a plain static site in build-web/site/) and serves it at
# http://127.0.0.1:${PORT:-8000}/ until stopped. --build-only stops after the
# build. The font's glyph data, the icon and the sample pieces come from the native
# build in build/ (NATIVE_BUILD), which is brought up to date first.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
case "${1:-}" in
  --build-only) build_only=true ;;
  "") ;;
  *) echo "usage: $0 [--build-only]" >&2; exit 2 ;;
esac
native=$(realpath -m "${NATIVE_BUILD:-build}")
web=$(realpath -m "${WEB_BUILD:-build-web}")
bash scripts/deps.sh web

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLANGOSCOPE_TESTS=OFF >/dev/null
fi
cmake --build "$native" -j"$(nproc)" --target samples icons layer_platform_video

# Debian's Emscripten finds its JavaScript modules there.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=MinSizeRel -DKLANGOSCOPE_NATIVE_BUILD="$native" >/dev/null
cmake --build "$web" -j"$(nproc)"
echo "Built the site in $web/site"
$build_only && exit 0

port=${PORT:-8000}
echo "Serving Klangoscope at http://127.0.0.1:$port/ (Ctrl+C stops)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$web/site"
