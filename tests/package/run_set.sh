#!/usr/bin/env bash
# What `bash scripts/run.sh` installs is enough to configure the build it
# makes: with the tests off, CMake looks for nothing of the test set (gtest,
# benchmark, Emscripten, X11's tools) and the build makes the programs, the
# samples and what an install holds, and none of the tests.
#   bash run_set.sh
set -euo pipefail
tree=$(realpath "$(dirname "$0")/../..")
# shellcheck source-path=SCRIPTDIR source=lib/files.sh
. "$(dirname "$0")/lib/files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$tree" -B "$work/build" -DKLANGOSCOPE_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
    package_fail "configuring with the tests off fails without the test set: $(cat "$work/configure.log")"
for asked in GTest benchmark EMCMAKE; do
    ! grep -q "^$asked" "$work/build/CMakeCache.txt" || package_fail "with the tests off, CMake looks for $asked"
done
cmake --build "$work/build" --target help >"$work/targets"
for target in klangoscope mus samples manpages icons completions uninstall; do
    grep -qx "\.\.\. $target" "$work/targets" || package_fail "with the tests off, there is no target $target"
done
for target in klangoscope_tests mus_tests web_site fuzz_loader screenshots tone_probe; do
    ! grep -qx "\.\.\. $target" "$work/targets" || package_fail "with the tests off, the build still has $target"
done
grep -q 'bash scripts/deps.sh run$' "$tree/scripts/run.sh" || package_fail "scripts/run.sh installs more than the run set"
echo "PASS"
