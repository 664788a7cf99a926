#!/usr/bin/env bash
# The house rules, checked without a build: the C++ layout (.clang-format), the
# shell scripts (shellcheck) and a few classes of C++ mistakes (cppcheck). One
# line per check that passes; the first that fails stops the script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

fail() {
    echo "checks: $*" >&2
    exit 1
}

mapfile -d '' cxx < <(find src tests bench tools -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[ ${#cxx[@]} -gt 0 ] || fail "no C++ files found"
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
clang-format --dry-run --Werror "${cxx[@]}" ||
    fail "clang-format: the files above differ from .clang-format (clang-format -i FILE lays them out)"
echo "clang-format $version: ${#cxx[@]} files formatted as .clang-format says"

mapfile -d '' scripts < <(find scripts tests/e2e tests/package tests/terminal tests/web bench -type f -name '*.sh' -print0 | sort -z)
[ ${#scripts[@]} -gt 0 ] || fail "no shell scripts found"
scripts+=(.ci/run desktop/completion/*.bash)
# -x follows the sourced library, so what a script uses from it is checked too.
shellcheck -x "${scripts[@]}" || fail "shellcheck: findings above"
echo "shellcheck: ${#scripts[@]} scripts in scripts/, tests/e2e/, tests/package/, tests/terminal/, tests/web/, bench/, .ci/ and the completions clean"

# Bugs, not taste: the warning, portability and performance classes, with
# cppcheck's knowledge of the POSIX and SDL calls the code makes. The standard
# headers are left to cppcheck's own library; a project header it cannot find
# is reported (not under -j, hence one job: it takes about a second), and any
# output at all fails the check.
mapfile -d '' sources < <(find src -type f -name '*.cpp' -print0 | sort -z)
[ ${#sources[@]} -gt 0 ] || fail "no sources under src/"
if ! found=$(cppcheck --std=c++20 --language=c++ -I src --library=posix --library=sdl \
    --enable=warning,portability,performance,missingInclude --suppress=missingIncludeSystem \
    --inline-suppr --error-exitcode=1 --quiet "${sources[@]}" 2>&1) || [ -n "$found" ]; then
    printf '%s\n' "$found" >&2
    fail "cppcheck: findings above"
fi
echo "cppcheck: ${#sources[@]} files under src/ and the headers they include clean of warning, portability and performance findings"
