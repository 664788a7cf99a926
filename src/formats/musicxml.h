// MusicXML scores (the text, or the compressed .mxl) as standard MIDI files
// for the MIDI import, which then chooses and takes the line.
#pragma once
#include <string>
#include <string_view>

namespace formats {

// A format 1 MIDI file of the score as it is played: a track for each part,
// and for each staff of a part that has several, in score order, named from
// the part's name; the repeats and endings unfolded, the tempo from the
// sound and metronome marks, transposing parts at their sounding pitch.
// Grace notes are left out unless keepGrace, when they take the first half
// of the note they lead to. `bytes` are the XML (score-partwise or
// score-timewise), or a .mxl archive, told by its signature, unpacked to at
// most MaxInputBytes. No entity is expanded but XML's own five. Throws
// Failure with a one-line reason.
std::string musicXmlToMidi(std::string_view bytes, bool keepGrace);

}  // namespace formats
