#!/usr/bin/env bash
# The README and docs/testing.md against what they describe: the table of
# dependencies is the one scripts/deps.sh prints from its lists, each package
# in one of them; the README's command-line table has every option
# `klangoscope --help` has, and no other; its Installing section names every
# program and library an install holds.
#   bash documented.sh KLANGOSCOPE
set -euo pipefail
program=$1
tree=$(realpath "$(dirname "$0")/../..")
# shellcheck source-path=SCRIPTDIR source=lib/files.sh
. "$(dirname "$0")/lib/files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines of $2 from the one that is $1 to the first blank one after it.
lines_from() {
    awk -v first="$1" '$0 == first { on = 1 } on && $0 == "" { exit } on { print }' "$2"
}

bash "$tree/scripts/deps.sh" --table >"$work/deps"
lines_from "$(head -1 "$work/deps")" "$tree/docs/testing.md" >"$work/documented"
diff -u "$work/deps" "$work/documented" >&2 ||
    package_fail "docs/testing.md's dependencies differ from 'bash scripts/deps.sh --table' (above)"
# shellcheck disable=SC2016  # the backquotes are Markdown's, here and below
sed 1,2d "$work/deps" | cut -d '|' -f 2 | grep -o '`[^`]*`' | sort | uniq -d >"$work/twice"
[ ! -s "$work/twice" ] || package_fail "scripts/deps.sh lists these more than once: $(cat "$work/twice")"

# Options as --help gives them, from its lines that begin with one.
"$program" --help | grep -E '^ +-' | grep -oE -- '(^| )-[a-z]|--[a-z-]+' | tr -d ' ' | sort -u >"$work/help"
# shellcheck disable=SC2016
sed -n '/^## Command line/,/^## /p' "$tree/README.md" | lines_from "| Argument or option | Does |" /dev/stdin |
    cut -d '|' -f 2 | grep -oE -- '`-[^`=]*' | tr -d '`' | grep -vx -- -- | sort -u >"$work/table"
diff -u "$work/help" "$work/table" >&2 ||
    package_fail "the README's command-line table and 'klangoscope --help' differ in the options above"

installing=$(sed -n '/^## Installing/,/^## /p' "$tree/README.md")
for file in $(package_expected_files "$tree" | grep -E '^(bin|lib)/'); do
    grep -qF -- "\`$file\`" <<<"$installing" || package_fail "the README's Installing does not name $file"
done
echo "PASS"
