// ABC tunes (the 2.1 standard) as standard MIDI files, one track a voice, so
// that the MIDI import and its melody choice take them as they take MIDI.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/smf.h"

namespace formats {

// A tune of a file: its reference number (X:), its first title (T:) and the
// line its X: stands on.
struct AbcTune {
    int number = 0;
    std::string title;  // in UTF-8 (a title that is not is read as Latin-1)
    int line = 0;
};

// The tunes of a text, in the order they stand; a tune starts at each line
// that is an X: field.
std::vector<AbcTune> abcTunes(std::string_view text);

// The same, a tune at a time, until `each` says false: for what looks for
// one tune or lists them, without holding them all.
void forEachAbcTune(std::string_view text, const std::function<bool(const AbcTune&)>& each);

// The tune whose X: is `tune` (the first of that number, as abc2midi takes
// it; 0: the first tune) as a format 1 MIDI file: a track for each voice
// named after the voice (its name=, else V: and its id; the tune's title
// when it has one voice), its
// notes as played (repeats and endings unfolded, ties held, chords whole),
// the tempo from Q:. Grace notes are left out unless keepGrace, which plays
// them as abc2midi does: each a quarter of the unit length, taken from the
// note that follows. Throws SourceError ("LINE:COLUMN: reason") for a fault
// in the text, Failure otherwise.
std::string abcToMidi(std::string_view text, int tune, bool keepGrace);

// The same file's tracks as events, unwritten: what the import takes.
smf::Tracks abcTracks(std::string_view text, int tune, bool keepGrace);

}  // namespace formats
