// A note file as a standard MIDI file: what the viewer's speaker sounds, as
// the notes of one part.
#pragma once
#include <string>
#include <vector>

#include "mus/piece.h"

namespace mus {

// The file, and the tones it does not hold.
struct MidiExport {
    std::string bytes;
    int aboveKeys = 0;  // tones the speaker sounds above MIDI's highest key (127, G9), written as silence
    int unsounded = 0;  // tones below the speaker's lowest frequency, which it does not sound either
};

// A format 0 file of one track in which a tick is a millisecond: a note-on
// wherever the speaker starts a tone as the presentations play the records
// (10 ms repeat gaps, tones that ring on through a single rest or a staccato
// wait), its note-off where the speaker falls silent or changes. Note n of
// octave o is key 12 * o + n + 22, so that importing the file again sounds
// the same.
MidiExport exportMidi(const formats::LoadedPiece& loaded);

}  // namespace mus
