// The highest voice of a standard MIDI file as a note file's line of tones.
#pragma once
#include <string_view>

#include "mus/piece.h"

namespace mus {

// Which part of a MIDI file becomes the line: track and channel counted from 1
// (channel 1 to 16); 0 means choose: the busiest melodic part.
struct MidiPart {
    int track = 0;
    int channel = 0;
};

// The highest voice of one track and channel of a standard MIDI file, as a
// monophonic line of tones and rests timed as the viewer plays them, from
// the file's bytes. Linear in the size of the file; stops as soon as the line
// passes the records the viewer loads. Throws Failure.
Piece importMidi(std::string_view bytes, MidiPart part);

}  // namespace mus
