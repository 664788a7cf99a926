# shellcheck shell=bash
# Shared by the install and package checks: what an install holds, and a
# failure that names what went wrong.

package_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The files an install puts under its prefix, one a line, sorted; $1 is the
# source tree, whose samples/*.txt the build turns into the sample pieces,
# installed beside them, and whose tunes and score (samples/*.abc,
# samples/*.musicxml) are installed as they are.
package_expected_files() {
    local size text stem
    {
        printf '%s\n' bin/klangoscope bin/mus lib/klangoscope/mus/mus-audio.so lib/klangoscope/mus/mus-video.so \
            share/applications/klangoscope.desktop \
            share/mime/packages/klangoscope.xml \
            share/icons/hicolor/scalable/apps/klangoscope.svg \
            share/metainfo/org.klangoscope.klangoscope.metainfo.xml \
            share/man/man1/klangoscope.1.gz share/man/man1/mus.1.gz \
            share/bash-completion/completions/klangoscope share/bash-completion/completions/mus \
            share/doc/klangoscope/README.md share/doc/klangoscope/copyright
        # The README's folder of pages, pictures and the sample video, as the tree has it.
        (cd "$1" && find docs -type f -printf 'share/doc/klangoscope/%p\n')
        for size in 16 32 48 64 128 256; do
            echo "share/icons/hicolor/${size}x$size/apps/klangoscope.png"
        done
        for text in "$1"/samples/*.txt; do
            stem=$(basename "$text" .txt)
            echo "share/klangoscope/samples/${stem^^}.MUS"
            echo "share/klangoscope/samples/$stem.txt"
        done
        for text in "$1"/samples/*.abc "$1"/samples/*.musicxml; do
            echo "share/klangoscope/samples/$(basename "$text")"
        done
    } | LC_ALL=C sort
}

# The files and links under directory $1, relative to it, sorted.
package_files_under() {
    (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

# Whether mus $1 builds a short tone in folder $2 and plays it to its end
# through SDL's disk driver, which writes the sound to a file: some of it
# not silent.
mus_plays() {
    echo 'A4=200' >"$2/tone.txt"
    "$1" build "$2/tone.txt" -o "$2/TONE.MUS" &&
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$2/heard.raw "$1" play "$2/TONE.MUS" >/dev/null 2>&1 &&
        [ -n "$(od -An -tx1 -v "$2/heard.raw" | tr -d ' 0\n' | head -c 1)" ]
}
