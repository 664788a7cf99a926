#!/usr/bin/python3
"""The notes of one part of a MIDI file as python3-mido reads it, a reader
independent of Klangoscope's, for bench/line_quality: one line "START END KEY"
a note, in milliseconds from the start of the file, in the order they start.
A note never let go ends with the file's last event.

    bench/part_notes.py FILE TRACK CHANNEL OUT    (track and channel from 1)
"""
import bisect
import sys

import mido


def main():
    path, track, channel, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    f = mido.MidiFile(path, clip=True)
    tempos, last = [], 0  # the tempo changes of every track: (tick, microseconds a quarter)
    for t in f.tracks:
        tick = 0
        for msg in t:
            tick += msg.time
            if msg.type == "set_tempo":
                tempos.append((tick, msg.tempo))
        last = max(last, tick)
    tempos.sort(key=lambda change: change[0])
    # Where each tempo starts: its tick, its tempo and the seconds before it.
    starts, tempo, seconds, at = [(0, 500000, 0.0)], 500000, 0.0, 0
    for tick, us in tempos:
        seconds += mido.tick2second(tick - at, f.ticks_per_beat, tempo)
        at, tempo = tick, us
        starts.append((tick, us, seconds))
    ticks = [s[0] for s in starts]

    def ms(tick):
        # A change at the tick itself times what follows it, not the tick.
        s = starts[max(bisect.bisect_left(ticks, tick) - 1, 0)] if tick > 0 else starts[0]
        return round(1000 * (s[2] + mido.tick2second(tick - s[0], f.ticks_per_beat, s[1])))

    notes, held, tick = [], {}, 0
    for msg in f.tracks[track - 1]:
        tick += msg.time
        if msg.type not in ("note_on", "note_off") or msg.channel != channel - 1:
            continue
        if msg.type == "note_on" and msg.velocity > 0:
            held.setdefault(msg.note, []).append(ms(tick))
        elif held.get(msg.note):
            notes.append((held[msg.note].pop(0), ms(tick), msg.note))
    for key, starts_held in held.items():
        notes.extend((start, ms(last), key) for start in starts_held)
    with open(out, "w") as o:
        for start, end, key in sorted(notes):
            o.write("%d %d %d\n" % (start, end, key))


if __name__ == "__main__":
    main()
