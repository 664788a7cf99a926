#!/usr/bin/env bash
# Installs what is missing, builds into build/ (the program, the mus tool and the
# sample pieces) and starts the program in the folder of built samples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target klangoscope samples
cd build/samples
exec ../klangoscope
