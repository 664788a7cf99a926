#!/usr/bin/python3
"""Writes the made cases of the evaluation set (bench/melody_labels.tsv, source
"made") as small MIDI files into the folder given: one for each way the choice
of the melody part or its line is known to fail. A tick is a millisecond (500
ticks a quarter note at 120 a minute), so every length below is in ms.

    bench/made_cases.py DIR
"""
import os
import sys

import mido

Q = 500  # a quarter note
NOTE = {n: i for i, n in enumerate("C C# D D# E F F# G G# A A# B".split())}


def key(name):
    """MIDI key of "C4", "F#5": C4 is 60."""
    return 12 * (int(name[-1]) + 1) + NOTE[name[:-1]]


def line(text, start=0, legato=0, length=None):
    """Notes (start, end, key) of "E4:1 D4:.5 r:1 ...", lengths in quarters;
    each held `legato` ms past the next onset, or cut to `length` ms."""
    notes, at = [], start
    for word in text.split():
        name, quarters = word.split(":")
        span = round(float(quarters) * Q)
        if name != "r":
            end = at + (length if length is not None else span + legato)
            notes.append((at, end, key(name)))
        at += span
    return notes


def track(name, channel, program, notes):
    """A track of one channel: its name, its program, its notes (start, end, key)."""
    events = []
    for start, end, k in notes:
        events.append((start, 1, k))
        events.append((end, 0, k))
    events.sort(key=lambda e: (e[0], e[1]))  # a note-off before a note-on at one time
    t = mido.MidiTrack()
    if name:
        t.append(mido.MetaMessage("track_name", name=name, time=0))
    t.append(mido.Message("program_change", channel=channel - 1, program=program - 1, time=0))
    now = 0
    for at, on, k in events:
        t.append(mido.Message("note_on", channel=channel - 1, note=k, velocity=90 if on else 0, time=at - now))
        now = at
    return t


def chords(names, every, count, start=0, length=None):
    """`count` chords of the keys named, one each `every` ms (cycling through
    `names`, a list of chords), each held `length` ms (all of `every` unless told)."""
    notes = []
    for i in range(count):
        at = start + i * every
        for n in names[i % len(names)].split():
            notes.append((at, at + (length or every), key(n)))
    return notes


def write(folder, name, *tracks):
    f = mido.MidiFile(type=1, ticks_per_beat=Q)
    f.tracks.extend(tracks)
    f.save(os.path.join(folder, name + ".mid"))


# A tune with a rhythm of its own, moving by steps and leaps: two phrases of four bars.
TUNE = ("G4:1 C5:1.5 D5:.5 E5:1 D5:1 C5:2 A4:1 G4:1 E4:1.5 G4:.5 A4:1 C5:1 D5:3 "
        "E5:1 G5:1.5 E5:.5 D5:1 C5:1 A4:2 G4:1 E4:1 G4:1.5 A4:.5 D5:1 E5:1 C5:3")
TWICE = TUNE + " " + TUNE

ODE = ("E4:1 E4:1 F4:1 G4:1 G4:1 F4:1 E4:1 D4:1 C4:1 C4:1 D4:1 E4:1 E4:1.5 D4:.5 D4:2 "
       "E4:1 E4:1 F4:1 G4:1 G4:1 F4:1 E4:1 D4:1 C4:1 C4:1 D4:1 E4:1 D4:1.5 C4:.5 C4:2 "
       "D4:1 D4:1 E4:1 C4:1 D4:1 E4:.5 F4:.5 E4:1 C4:1 D4:1 E4:.5 F4:.5 E4:1 D4:1 C4:1 D4:1 G3:2 "
       "E4:1 E4:1 F4:1 G4:1 G4:1 F4:1 E4:1 D4:1 C4:1 C4:1 D4:1 E4:1 D4:1.5 C4:.5 C4:2")


def transpose(notes, keys):
    return [(s, e, k + keys) for s, e, k in notes]


def cases(folder):
    tune = line(TUNE)
    bars = 16  # the tune's length, 32 quarters, in half notes
    # A busy descant above a clarinet tune: even eighths, mostly by steps, a fifth to an octave higher.
    descant = line(" ".join(["E6:.5 D6:.5 C6:.5 D6:.5 E6:.5 G6:.5 E6:.5 D6:.5"] * 4 +
                            ["F6:.5 E6:.5 D6:.5 E6:.5 F6:.5 A6:.5 G6:.5 F6:.5"] * 4))
    write(folder, "descant", track("Clarinet", 1, 72, transpose(tune, -12)), track("Descant", 2, 75, descant))
    # Violins' pizzicato chords on every beat above a cello tune.
    write(folder, "pizzicato",
          track("Violins", 1, 46, chords(["G4 C5 E5", "A4 C5 F5", "G4 B4 D5", "G4 C5 E5"], Q, 32, length=120)),
          track("Cello", 2, 43, transpose(tune, -24)))
    # Twelve whole notes G6 to D7 above a horn tune.
    whole = [(i * 4 * Q, (i + 1) * 4 * Q, key(n)) for i, n in enumerate(
        "G6 A6 B6 C7 D7 C7 B6 A6 G6 B6 C7 D7".split())]
    write(folder, "whole_notes", track("Strings", 1, 49, whole), track("Horn", 2, 61, transpose(line(TWICE), -17)))
    # A one-bar guitar riff repeated 16 times over a vocal line.
    riff = line(" ".join(["E4:.5 G4:.5 A4:.25 B4:.75 A4:.5 G4:1.5"] * 16))
    write(folder, "riff", track("Guitar", 1, 28, riff), track("Alto", 2, 53, transpose(line(TWICE), -10)))
    # Call and response: the tune calls for two bars, the trumpet answers with runs and repeated notes.
    call = line("G4:1 C5:1.5 D5:.5 E5:1 D5:1 C5:2 r:1 r:8 A4:1 G4:1 E4:1.5 G4:.5 A4:1 C5:1 D5:2 r:8 "
                "E5:1 G5:1.5 E5:.5 D5:1 C5:1 A4:2 r:1 r:8 G4:1 E4:1 G4:1.5 A4:.5 D5:1 E5:1 C5:2 r:8")
    fills = line(" ".join(["r:8 C6:.25 D6:.25 E6:.25 G6:.25 C7:.5 C7:.5 C7:.5 G6:.5 E6:.25 D6:.25 C6:.5 G5:1 r:3"] * 4))
    write(folder, "call_response", track("Clarinet", 1, 72, call), track("Trumpet", 2, 57, fills))
    # An echo: the tune's first and third phrases again, an eighth later and an octave up.
    echo = [(s + Q // 2, e + Q // 2, k + 12) for s, e, k in tune if s < 8 * Q or 16 * Q <= s < 24 * Q]
    write(folder, "echo", track("Flute", 1, 74, tune), track("Flute 2", 2, 74, echo))
    # Block chords on every beat whose top voice lies above an oboe tune.
    write(folder, "chord_part",
          track("Piano", 1, 1, chords(["C5 E5 G5", "C5 F5 A5", "B4 D5 G5", "C5 E5 G5"], Q, 32)),
          track("Oboe", 2, 69, transpose(tune, -12)))
    # General MIDI's names: a Voice Oohs pad of chords and a Lead 2 (sawtooth) arpeggio against a violin tune.
    arpeggio = line(" ".join(["C5:.25 E5:.25 G5:.25 C6:.25"] * 32))
    write(folder, "patch_names",
          track("Voice Oohs", 1, 54, chords(["C5 E5 G5", "A4 C5 F5", "B4 D5 G5", "C5 E5 G5"], 4 * Q, 8)),
          track("Lead 2 (sawtooth)", 2, 82, arpeggio), track("Violin", 3, 41, tune))
    # A string pad named Lead against a tune on a track named Bass.
    write(folder, "lead_pad", track("Lead", 1, 49, chords(["C4 E4 G4", "A3 C4 F4", "B3 D4 G4", "C4 E4 G4"], 4 * Q, 8)),
          track("Bass", 2, 33, tune))
    # Ode to Joy, each note held past the next onset.
    for overlap in (30, 150, 300):
        write(folder, "ode_legato_%d" % overlap, track("Piano", 1, 1, line(ODE, legato=overlap)))
    # A detached tune over held chords in one part: each tune note sounds 380 ms of its quarter.
    held = chords(["C3 E3 G3", "A2 C3 F3", "B2 D3 G3", "C3 E3 G3"], 4 * Q, 8)
    detached = [(s, s + round((e - s) * 0.76), k) for s, e, k in tune]
    write(folder, "detached_over_held", track("Piano", 1, 1, held + detached))
    # A piano's right hand: a top voice in half notes held over an inner voice in quarters.
    top = line("E5:2 F5:2 G5:2 E5:2 D5:2 C5:2 D5:2 E5:2 " * 2)
    inner = line("C5:1 G4:1 A4:1 C5:1 B4:1 C5:1 G4:1 A4:1 G4:1 E4:1 F4:1 G4:1 B4:1 A4:1 G4:1 C5:1 " * 2)
    write(folder, "inner_voice", track("Piano", 1, 1, top + inner))
    # The same hand as an exporter writes it: the top voice in quarters, each ending a millisecond
    # before the next, over an inner voice held for half notes.
    tops = [(s, e - 1, k) for s, e, k in line("E5:1 G5:1 F5:1 A5:1 G5:1 E5:1 D5:1 F5:1 " * 4)]
    held_inner = line("C5:2 D5:2 C5:2 B4:2 " * 4)
    write(folder, "inner_voice_gaps", track("Piano", 1, 1, tops + held_inner))
    # An exporter's gaps: each note ends 1 to 9 ms before the next starts.
    gapped = [(s, e - 1 - i % 9, k) for i, (s, e, k) in enumerate(tune)]
    write(folder, "exporter_gaps", track("Flute", 1, 74, gapped))
    # Grace notes of 37 ms leading by a step into every other note of the tune.
    graced = []
    for i, (s, e, k) in enumerate(tune):
        if i % 2 and s >= 37:
            graced.append((s - 37, s, k + 2))
        graced.append((s, e, k))
    write(folder, "grace_notes", track("Flute", 1, 74, graced))
    # Percussion off channel 10: a woodblock on its program, claves on the drum map's key; the tune lower.
    woodblock = line(" ".join(["E5:.5 F5:.5 E5:.5 E5:.5"] * bars))
    claves = line(" ".join(["D#5:.75 D#5:.75 D#5:.5"] * bars))
    write(folder, "percussion_off_10", track("Woodblock", 3, 116, woodblock), track("Claves", 4, 1, claves),
          track("Flute", 1, 74, transpose(tune, -5)))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: made_cases.py DIR")
    cases(sys.argv[1])
