#!/usr/bin/env bash
# Installs the build into a fresh root (DESTDIR) under the prefix /usr/local,
# as `cmake --install` does for a user, and checks what lands there: exactly
# the expected files, nothing outside the prefix; the desktop entry, the file
# type, the metainfo and the manual pages as their own tools read them; the
# icons' sizes; the completions, run as bash runs them; and the uninstall, in
# a root of its own. The root is left for the end-to-end test of the installed
# program.
#   bash install_tree.sh BUILD_DIR ROOT VERSION
set -euo pipefail
build=$(realpath "$1")
root=$2
version=$3
tree=$(realpath "$(dirname "$0")/../..")
# shellcheck source-path=SCRIPTDIR source=lib/files.sh
. "$(dirname "$0")/lib/files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr/local >"$work/install.log" ||
    package_fail "cmake --install failed: $(cat "$work/install.log")"
prefix=$root/usr/local

# Exactly the expected files, all under the prefix.
package_expected_files "$tree" | sed 's|^|usr/local/|' >"$work/expected"
package_files_under "$root" >"$work/installed"
diff -u "$work/expected" "$work/installed" >&2 || package_fail "the install holds other files than expected (above)"
for program in klangoscope mus; do
    [ "$(stat -c %a "$prefix/bin/$program")" = 755 ] || package_fail "bin/$program is not mode 755"
    [ "$("$prefix/bin/$program" --version)" = "$program $version" ] || package_fail "$program --version is not $version"
done
# mus plays through its audio module from where it is installed, and loads
# the audio libraries for that alone.
! ldd "$prefix/bin/mus" | grep -q libSDL2 || package_fail "bin/mus links SDL, which only mus play needs"
mus_plays "$prefix/bin/mus" "$work" || package_fail "the installed mus cannot play a tone"
cmp -s "$tree/README.md" "$prefix/share/doc/klangoscope/README.md" || package_fail "the installed README differs"
for sample in "$build"/samples/*.MUS "$tree"/samples/*.txt "$tree"/samples/*.abc "$tree"/samples/*.musicxml; do
    cmp -s "$sample" "$prefix/share/klangoscope/samples/$(basename "$sample")" ||
        package_fail "the installed $(basename "$sample") differs from the build's"
done

# The desktop entry: valid, opening one file, for the types the MIME package
# defines and for MIDI; that package read by shared-mime-info, matching names
# in any case.
entry=$prefix/share/applications/klangoscope.desktop
if ! found=$(desktop-file-validate "$entry" 2>&1) || [ -n "$found" ]; then
    package_fail "desktop-file-validate: $found"
fi
grep -qx 'Exec=klangoscope %f' "$entry" || package_fail "the desktop entry's Exec is not 'klangoscope %f'"
types=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$prefix/share/mime/packages/klangoscope.xml")
[ -n "$types" ] || package_fail "the MIME package defines no type"
offered=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n')
for type in $types audio/midi; do
    grep -qxF "$type" <<<"$offered" || package_fail "the desktop entry does not offer the viewer for $type"
done
cp -r "$prefix/share/mime" "$work/mime"
XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>&1 | tee "$work/mime.log" >&2
[ ! -s "$work/mime.log" ] || package_fail "update-mime-database complained (above)"
for glob in audio/x-clavator-mus:*.mus text/vnd.abc:*.abc application/vnd.recordare.musicxml+xml:*.musicxml \
    application/vnd.recordare.musicxml:*.mxl; do
    grep -qxF "50:$glob" "$work/mime/globs2" || package_fail "shared-mime-info has no glob ${glob#*:} for ${glob%%:*}"
done

# The metainfo: valid, of this version, launching the installed entry.
metainfo=$prefix/share/metainfo/org.klangoscope.klangoscope.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" >&2 || package_fail "appstreamcli found fault with the metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || package_fail "the metainfo's release is not $version"
grep -q '<launchable type="desktop-id">klangoscope.desktop</launchable>' "$metainfo" ||
    package_fail "the metainfo does not launch klangoscope.desktop"

# The icons: each PNG its size, the SVG an SVG.
for size in 16 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/klangoscope.png")
    [ "$got" = "${size}x$size" ] || package_fail "the ${size}x$size icon is $got"
done
grep -q '<svg ' "$prefix/share/icons/hicolor/scalable/apps/klangoscope.svg" || package_fail "the scalable icon is no SVG"

# The manual pages: man renders them without a warning; they are of this
# version, name every option --help names, and carry the hand-written part.
for page in klangoscope:KEYS mus:EXAMPLES; do
    program=${page%%:*}
    file=$prefix/share/man/man1/$program.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >"$work/page")
    [ -z "$warnings" ] || package_fail "man warns about $program.1: $warnings"
    grep -q "^$program $version " "$work/page" || package_fail "$program.1 is not of version $version"
    grep -qx "${page#*:}" "$work/page" || package_fail "$program.1 has no section ${page#*:}"
    if ! grep -q "/usr/local/share/klangoscope/samples/" "$work/page" || grep -q "/usr/share/" "$work/page"; then
        package_fail "$program.1 does not name the install's folders, under /usr/local"
    fi
    for option in $("$prefix/bin/$program" --help | grep -o -- '--[a-z]*' | sort -u); do
        grep -q -- "$option" "$work/page" || package_fail "$program.1 does not name $option"
    done
done

# The completions, as bash runs them for the line typed so far (each case:
# the line, then what is offered, sorted as bash shows it in the C locale), in
# a directory of a note file in each case, a text file, a MIDI file and a
# folder. The commands are those of mus's table, as the build listed them;
# the viewer's options those of its --help, its hosts' among them.
mkdir "$work/here" "$work/here/folder"
touch "$work/here/TUNE.MUS" "$work/here/low.mus" "$work/here/notes.txt" "$work/here/song.mid"
cases=(
    "klangoscope --fu|--fullscreen"
    "klangoscope --staff=|original pitch"
    "klangoscope --staff p|pitch"
    "klangoscope |TUNE.MUS folder low.mus song.mid"
    "klangoscope --sk|--skyline"
    "klangoscope --t|--terminal --terminal-graphics= --track= --tune="
    "klangoscope --terminal-graphics=|iterm kitty sixel symbols"
    "klangoscope -t --terminal-graphics s|sixel symbols"
    "klangoscope --terminal-graphics=sixel |TUNE.MUS folder low.mus song.mid"
    "mus |$({ printf '%s\n' --help --version && cat "$build/completion/mus.commands"; } | LC_ALL=C sort | paste -sd ' ')"
    "mus dump |TUNE.MUS folder low.mus"
    "mus build |folder notes.txt"
    "mus import |folder song.mid"
    "mus import song.mid --|--channel= --keep-grace --keep-silence --list --output= --skyline --track= --tune="
    "mus midi |TUNE.MUS folder low.mus"
    "mus midi TUNE.MUS -o |folder song.mid"
    "mus build notes.txt -o |TUNE.MUS folder low.mus"
    "mus play |TUNE.MUS folder low.mus"
    "mus png TUNE.MUS --|--output= --scale= --staff="
    "mus png TUNE.MUS --staff=|original pitch"
    "mus png TUNE.MUS -o |folder"
)
for case in "${cases[@]}"; do
    line=${case%%|*}
    got=$(cd "$work/here" && LC_ALL=C COMPLETIONS=$prefix/share/bash-completion/completions LINE=$line bash -c '
        . /usr/share/bash-completion/bash_completion
        . "$COMPLETIONS/${LINE%% *}"
        # The words as bash splits them: at blanks and around "=".
        read -ra COMP_WORDS <<<"${LINE//=/ = }"
        [[ $LINE == *[\ =] ]] && COMP_WORDS+=("")
        COMP_LINE=$LINE COMP_POINT=${#LINE} COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        "_${LINE%% *}" 2>/dev/null  # compopt works only inside a real completion
        printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "')
    [ "$got" = "${case#*|}" ] || package_fail "completing '$line' offers '$got', not '${case#*|}'"
done
# Under a prefix of the user's, the manual pages name the folders there.
# Uninstalled, a root holds no file of ours and no folder of ours, and what
# others put in the folders they share with us stays.
again=$work/again
home=/home/someone/.local
mkdir -p "$again$home/share/applications" "$again$home/bin"
touch "$again$home/share/applications/other.desktop"
DESTDIR=$again cmake --install "$build" --prefix "$home" >"$work/install.log" ||
    package_fail "cmake --install failed: $(cat "$work/install.log")"
zcat "$again$home/share/man/man1/mus.1.gz" | grep -q "$home/share/klangoscope/samples/TWINKLE.MUS" ||
    package_fail "installed under $home, mus.1 does not name the samples there"
DESTDIR=$again cmake --build "$build" --target uninstall >"$work/uninstall.log" ||
    package_fail "the uninstall failed: $(cat "$work/uninstall.log")"
left=$(package_files_under "$again")
[ "$left" = "${home#/}/share/applications/other.desktop" ] || package_fail "uninstalled, the root holds: $left"
left=$(cd "$again" && find . -name '*klangoscope*' -printf '%P\n')
[ -z "$left" ] || package_fail "uninstalled, these of ours are left: $left"
[ -d "$again$home/bin" ] || package_fail "the uninstall removed bin/, which is not ours alone"
echo "PASS"
