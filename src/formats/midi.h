// The highest voice of a standard MIDI file as a note file's line of tones.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/melody.h"
#include "formats/options.h"
#include "formats/piece.h"
#include "formats/smf.h"

namespace formats {

// General MIDI's channel for drums, whose keys are instruments, not pitches.
inline constexpr int DrumChannel = 10;

// Which part of a MIDI file becomes the line: track and channel counted from 1
// (channel 1 to 16); 0 means choose: the part most like a melody.
struct MidiPart {
    int track = 0;
    int channel = 0;
};

// A text as UTF-8: as it stands when it is well-formed UTF-8, else read as
// Latin-1, which most older files were written in (MIDI's track names, ABC's
// titles).
std::string textOf(std::string_view bytes);

// What one track and channel with notes holds.
struct PartSummary {
    MidiPart part;
    std::string name;  // the track's name, if it has one, in UTF-8 (a name that is not is read as Latin-1)
    int program = -1;  // the channel's first program change in the track, 0 to 127; -1: none
    int notes = 0;     // note-ons
    int lowestKey = 0, highestKey = 0;
    double meanKey = 0;
    double polyphonic = 0;  // the share of the sounding time with two or more keys held
    MelodyTraits traits;
    double score = 0;    // how much it sounds like the tune (melodyScore); drums are never taken unasked
    bool taken = false;  // the part the import takes when none is asked for
};

// Drums, whose keys are instruments, not pitches: a part on channel 10, on a
// percussive program, or striking one key of the drum map all along. They are taken only when their channel is asked
// for.
bool isDrums(const PartSummary& part);

// Every track and channel with notes, in track and channel order, the one
// the import takes unasked marked. Throws Failure.
std::vector<PartSummary> listParts(std::string_view bytes);
std::vector<PartSummary> listParts(const smf::Tracks& held);

struct ImportedPart {
    Piece piece;
    // The part the line is of, or the parts of a skyline; their share of
    // chords, traits and scores are filled in only where the import chose
    // among parts (listParts has them all).
    std::vector<PartSummary> taken;
    int64_t droppedMs = 0;  // the silence before the first note that was left out
};

// The highest voice of one track and channel of a standard MIDI file, as a
// monophonic line of tones and rests timed as the viewer plays them, from
// the file's bytes. Without a track or channel asked for, the part with the
// highest melody score among those allowed; drums (isDrums) only when
// asked for. The line starts at its first note unless options.keepSilence.
// Linear in the size of the file, which it reads again for each need
// (timing, the parts' notes and, where there is a choice, their traits, the
// notes of the part taken); it holds the notes of the part taken only, and
// stops as soon as the line passes the records the viewer loads. Of the
// options, only keepGrace and keepSilence are read: the part is `part`. The
// line is made as formats/line.h says.
// Throws Failure.
ImportedPart importMidi(std::string_view bytes, MidiPart part, const ImportOptions& options = {});
// The same for a file's tracks held in memory (a reader's that makes MIDI),
// as it would be of the file writeTracks makes of them.
ImportedPart importMidi(const smf::Tracks& held, MidiPart part, const ImportOptions& options = {});

// The same for a tune that moves between parts: the highest key sounding in
// any of the parts taken, at every moment, as one line. A part is taken when
// its track is among `tracks` (any, when empty) and its channel among
// `channels` (any but the drums, when empty). A held key of one part under a
// new higher one of another is cut at its start, and comes back when the
// higher one ends. Of the options, only keepGrace and keepSilence are read.
ImportedPart importSkyline(std::string_view bytes, const std::vector<int>& tracks, const std::vector<int>& channels,
                           const ImportOptions& options = {});
ImportedPart importSkyline(const smf::Tracks& held, const std::vector<int>& tracks, const std::vector<int>& channels,
                           const ImportOptions& options = {});

}  // namespace formats
