// The MusicXML reader on any bytes, as XML or as a .mxl archive, with grace
// notes left out and kept. What it makes is tracks whose MIDI file the SMF
// reader reads whole, of at least one track, whose parts list; an import of
// them, where there is one, gives a line the viewer loads, and they import
// and list as their file does. What it refuses, it refuses as a Failure.
#include <cstdint>
#include <string_view>

#include "formats/musicxml.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool keepGrace : {false, true}) {
        formats::smf::Tracks held;
        try {
            held = formats::musicXmlTracks(bytes, keepGrace);
        } catch (const formats::Failure&) {
            continue;
        }
        fuzz::expectMadeTracks(held);
    }
    return 0;
}
