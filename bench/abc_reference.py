#!/usr/bin/python3
"""Every tune of the ABC files Debian ships, imported through our reader and
through abc2midi's MIDI of it (abc2midi FILE N -NGRA -NGUI), compared note for
note by build/abc_compare: the same keys, each struck within 1 ms, part by
part. Prints the figures and a table of the tunes that differ, with what
abc2midi said and what in the tune abc2midi performs on its own.

    bench/abc_reference.py [BUILD] [FILE.abc or FOLDER ...] [--keep-grace]

With --keep-grace, grace notes are kept on both sides (abc2midi without
-NGRA). Without files: abcmidi's examples, abcm2ps's samples, and whatever
other ABC files of Debian's packages are installed (texlive-music,
texlive-lang-english, libsyntax-highlight-engine-kate-perl).
"""
import os
import re
import subprocess
import sys
import tempfile

DEFAULT_SOURCES = [
    "/usr/share/doc/abcmidi/examples",
    "/usr/share/doc/abcm2ps/examples",
    "/usr/share/doc/texlive-doc/latex/abc",
    "/usr/share/doc/texlive-doc/latex/latex4musicians/Figures",
    "/usr/share/doc/texlive-doc/latex/latex-graphics-companion",
    "/usr/share/doc/libsyntax-highlight-engine-kate-perl/examples/samples",
]

# What abc2midi performs beyond the notes as written, found in a tune's text.
PERFORMED = [
    (re.compile(r"\[[=^_]*[A-Ga-g][,']*[0-9/]*[=^_]*[A-Ga-g]"), "chords, which abc2midi strums"),
    (re.compile(r"(^|[^!+\"])[~T]|!trill!|\+trill\+|!roll!|!mordent!|!lowermordent!|!uppermordent!|!pralltriller!|[MP](?=[=^_]*[A-Ga-g])"),
     "ornaments (trills, rolls, mordents), which abc2midi plays as notes"),
    (re.compile(r"(^|[^!+\"])H|!fermata!|\+fermata\+"), "fermatas, which abc2midi lengthens"),
    (re.compile(r"^%%MIDI", re.M), "%%MIDI directives, abc2midi's own"),
    (re.compile(r"^P:", re.M), "parts (P:), which abc2midi plays in the header's order"),
    (re.compile(r"&"), "voice overlays (&), which abc2midi puts in tracks of their own"),
    (re.compile(r"^R:\s*hornpipe", re.M | re.I), "R:hornpipe, which abc2midi swings (pairs of notes played 2:1)"),
    (re.compile(r"^%%MIDI\s+trim", re.M), "%%MIDI trim, which shortens notes (a repeated note then needs no gap)"),
    (re.compile(r"\.(?=[=^_]*[A-Ga-g])"), "staccato, which abc2midi shortens (a repeated note then needs no gap)"),
    (re.compile(r"^V:.*clef=tab", re.M), "a tablature voice (clef=tab), which abc2midi plays after the first in one track"),
    (re.compile(r"^K:.*[A-G][#b]?[a-zA-Z]*[=^_]", re.M), "accidentals glued to the key (K:C^f), which abc2midi refuses"),
    (re.compile(r"^Q:\s*(1/4\s*=\s*)?([0-9]|[0-9][0-9]|1[01][0-9])\s*$", re.M),
     "a tempo under 120, at which abc2midi's tick between a note's end and the next's start passes 1 ms"),
]


def tune_texts(path):
    """Each tune's text by its X: number, as abc2midi picks it (the first)."""
    texts = {}
    current = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("X:"):
                number = int(re.match(r"X:\s*(\d*)", line).group(1) or 0)
                current = [] if number not in texts else None
                if current is not None:
                    texts[number] = current
            elif not line.strip():
                current = None
            if current is not None:
                current.append(line)
    return {n: "".join(t) for n, t in texts.items()}


def body_of(text):
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("K:"):
            return "\n".join(l for l in lines[i + 1:] if not re.match(r"[A-Za-z]:", l) or l.startswith("%%"))
    return ""


def files_of(sources):
    for source in sources:
        if os.path.isdir(source):
            for name in sorted(os.listdir(source)):
                if name.endswith(".abc"):
                    yield os.path.join(source, name)
        elif os.path.isfile(source):
            yield source


def main():
    args = [a for a in sys.argv[1:] if a != "--keep-grace"]
    keep_grace = "--keep-grace" in sys.argv[1:]
    build = args.pop(0) if args and os.path.isdir(args[0]) and os.path.exists(os.path.join(args[0], "abc_compare")) else "build"
    compare = os.path.join(build, "abc_compare")
    sources = args or DEFAULT_SOURCES
    missing = [s for s in sources if not os.path.exists(s)]
    for s in missing:
        print(f"(not installed: {s})")
    counts = {"compared": 0, "equal": 0, "unstrummed": 0}
    exceptions = []
    with tempfile.TemporaryDirectory() as scratch:
        theirs = os.path.join(scratch, "theirs.mid")
        for path in files_of(sources):
            texts = tune_texts(path)
            listing = subprocess.run([compare, path], capture_output=True, text=True, encoding="latin-1")
            numbers = []
            for line in listing.stdout.splitlines():
                n = int(line.split("\t")[0])
                if n not in numbers:
                    numbers.append(n)
            for n in numbers:
                if os.path.exists(theirs):
                    os.remove(theirs)
                command = ["abc2midi", path, str(n), "-o", theirs, "-NGUI"] + ([] if keep_grace else ["-NGRA"])
                ran = subprocess.run(command, capture_output=True, text=True, encoding="latin-1")
                said = [l for l in ran.stdout.splitlines() + ran.stderr.splitlines()
                        if re.search(r"warning|error", l, re.I)]
                if not os.path.exists(theirs):
                    exceptions.append((path, n, "abc2midi wrote no file", said[:1], []))
                    continue
                counts["compared"] += 1
                result = subprocess.run([compare, path, str(n), theirs] + (["--keep-grace"] if keep_grace else []),
                                        capture_output=True, text=True, encoding="latin-1")
                if result.returncode == 0:
                    counts["equal"] += 1
                    continue
                # A second reading with abc2midi's strum and fermatas off: what
                # differed then was those alone.
                unstrummed = os.path.join(scratch, "unstrummed.abc")
                with open(path, "rb") as f, open(unstrummed, "wb") as out:
                    for line in f:
                        out.write(line + (b"%%MIDI chordattack 0\n" if line.startswith(b"X:") else b""))
                os.remove(theirs)
                subprocess.run(command[:1] + [unstrummed] + command[2:] + ["-NFER"], capture_output=True)
                second = None
                if os.path.exists(theirs):
                    second = subprocess.run([compare, unstrummed, str(n), theirs] +
                                            (["--keep-grace"] if keep_grace else []),
                                            capture_output=True, text=True, encoding="latin-1")
                    if second.returncode == 0:
                        counts["unstrummed"] += 1
                        continue
                body = body_of(texts.get(n, ""))
                text = texts.get(n, "")
                performed = [why for pattern, why in PERFORMED if pattern.search(body if pattern.flags & re.M == 0 else text)]
                difference = result.stdout.strip()
                if second and second.stdout.strip() != difference:
                    difference += "; unstrummed: " + second.stdout.strip()
                exceptions.append((path, n, difference, said[:2], performed))
    print(f"tunes compared: {counts['compared']}, equal: {counts['equal']}, equal once abc2midi's strummed chords "
          f"and lengthened fermatas are off (%%MIDI chordattack 0, -NFER): {counts['unstrummed']}, "
          f"exceptions: {len(exceptions)}" + (" (grace notes kept)" if keep_grace else ""))
    if exceptions:
        print()
        print("| file | X: | difference | abc2midi said | abc2midi's performance |")
        print("|---|---|---|---|---|")
        for path, n, difference, said, performed in exceptions:
            cell = lambda items: "; ".join(items).replace("|", "\\|") or "-"
            print(f"| {os.path.basename(path)} | {n} | {difference.replace('|', chr(92) + '|')} | {cell(said)} | "
                  f"{cell(performed)} |")


if __name__ == "__main__":
    main()
