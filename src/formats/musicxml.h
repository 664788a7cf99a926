// MusicXML scores (the text, or the compressed .mxl) as standard MIDI files
// for the MIDI import, which then chooses and takes the line.
#pragma once
#include <string>
#include <string_view>

#include "formats/open.h"
#include "formats/options.h"
#include "formats/smf.h"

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

// The same file's tracks as events, unwritten: what the import takes.
smf::Tracks musicXmlTracks(std::string_view bytes, bool keepGrace);

// Whether an input is a MusicXML score: by its name (.musicxml, .xml or
// .mxl), or by its first bytes, XML whose root is a score or a zip archive
// that holds META-INF/container.xml.
bool isMusicXml(std::string_view head, std::string_view fileName);

// The readers table's row: the line of the score as the MIDI import takes
// it from musicXmlTracks, and the listing of their parts.
Imported importMusicXml(std::string_view bytes, const ImportOptions& options);
std::string listMusicXml(std::string_view bytes, const ImportOptions& options);

}  // namespace formats
