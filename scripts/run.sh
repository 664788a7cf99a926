#!/usr/bin/env bash
# Installs what building and running need, builds into build/ (the program, the
# mus tool and the sample pieces) and starts the program with the arguments
# given (bash scripts/run.sh -t, bash scripts/run.sh FILE.MUS): in the folder of
# built samples, or where a file or folder given is. A build made here has no
# tests (the test command turns them on); one that has them keeps them.
set -euo pipefail
here=$PWD
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
tests=()
[ -f build/CMakeCache.txt ] || tests=(-DKLANGOSCOPE_TESTS=OFF)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target klangoscope samples
program=$PWD/build/klangoscope

# The program starts in the samples' folder, so the arguments are taken as
# the user meant them where they typed them: a path there becomes a full one.
args=()
for arg in "$@"; do
    [[ -n $arg && $arg != -* && $arg != /* && -e $here/$arg ]] && arg=$here/$arg
    args+=("$arg")
done
cd build/samples
# The hints the program prints name the command that started it: this one.
exec -a "bash $0" "$program" "${args[@]}"
