// A voice of an ABC tune as written, and as played: repeats and endings
// unfolded, ties held, grace notes timed, overlays laid over their bar.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace formats::abc {

// One thing of a voice in the order it is written.
struct Written {
    enum class Kind : uint8_t { Note, Grace, Rest, Tempo, Bar, RepeatStart, RepeatEnd, Ending, Overlay, Part };
    Kind kind = Kind::Note;
    bool tie = false;        // a note held into the next note of its key
    bool chordNext = false;  // a note with another note of its chord after it, struck at once
    int8_t key = 0;          // a note's MIDI key
    uint32_t value = 0;      // a tempo's microseconds a quarter note; an ending's passes, a bit each (bit 1 the first);
                             // a part's letter
    double length = 0;       // how long a note, grace note or rest sounds, in whole notes
    double advance = 0;      // from a note's (or chord's) or rest's start to the next one's, in whole notes
};

// A note as played, in whole notes from the start of the tune.
struct Sounded {
    double start, end;
    int key;
};

struct TempoChange {
    double at;
    uint32_t usPerQuarter;
};

struct Played {
    std::vector<Sounded> notes;
    std::vector<TempoChange> tempos;
    double end = 0;
};

// The voice as played. A section (from the start, a `|:`, a part's P:, or
// the end of the section before) is played again at its `:|` until its
// passes are done: two, or as many as its highest ending number. An ending
// is played in the passes it names and skipped to the next ending or `:|` in
// the others. With a partOrder (the header's P:, written out: "AABAB"), what
// stands before the first part is played, then each part of the order, as
// abc2midi plays them. A tied note goes on through the next note of its key.
// The grace notes before a note take their time from its start, or sound for
// no time when it is too short. Throws Failure when more than `mostNotes`
// notes would be played, counted across all calls through `notesSoFar`.
Played play(const std::vector<Written>& voice, std::string_view partOrder, size_t mostNotes, size_t& notesSoFar);

}  // namespace formats::abc
