#!/usr/bin/env bash
# Builds the Debian package with CPack and checks it as Debian would: of this
# version, its dependencies found from the linked libraries, holding the
# install's files under /usr (and lintian's overrides); unpacked, its programs
# run from there; and lintian finds no error or warning that is not overridden
# with its reason.
#   bash deb_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(realpath "$1")
version=$2
tree=$(realpath "$(dirname "$0")/../..")
# shellcheck source-path=SCRIPTDIR source=lib/files.sh
. "$(dirname "$0")/lib/files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    package_fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/out/klangoscope_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || package_fail "no $(basename "$deb"): $(ls "$work/out")"

[ "$(dpkg-deb -f "$deb" Package)" = klangoscope ] || package_fail "the package is not named klangoscope"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || package_fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libstdc++6; do
    [[ ", $depends," == *", $library "* ]] || package_fail "the package does not depend on $library: $depends"
done

# The install's files, under /usr, and what lintian is told.
dpkg-deb -x "$deb" "$work/root"
{
    package_expected_files "$tree" | sed 's|^|usr/|'
    echo usr/share/lintian/overrides/klangoscope
} | LC_ALL=C sort >"$work/expected"
package_files_under "$work/root" >"$work/unpacked"
diff -u "$work/expected" "$work/unpacked" >&2 || package_fail "the package holds other files than expected (above)"

# Its programs, run from where it was unpacked.
[ "$("$work/root/usr/bin/klangoscope" --version)" = "klangoscope $version" ] ||
    package_fail "the unpacked klangoscope --version is not $version"
"$work/root/usr/bin/mus" dump "$work/root/usr/share/klangoscope/samples/TWINKLE.MUS" >"$work/dump" ||
    package_fail "the unpacked mus cannot dump the unpacked TWINKLE.MUS"
"$build/mus" dump "$build/samples/TWINKLE.MUS" | cmp -s - "$work/dump" ||
    package_fail "the unpacked mus dumps TWINKLE.MUS otherwise than the build's"
mus_plays "$work/root/usr/bin/mus" "$work" || package_fail "the unpacked mus cannot play a tone"
zcat "$work/root/usr/share/man/man1/mus.1.gz" | grep -q '/usr/share/klangoscope/samples/TWINKLE\.MUS' ||
    package_fail "the package's mus.1 does not name its samples in /usr/share/klangoscope/samples"

# Lintian, pedantic, showing every finding; errors and warnings fail.
lintian --allow-root --info --pedantic --fail-on error,warning "$deb" >&2 || package_fail "lintian's findings above"
echo "PASS"
