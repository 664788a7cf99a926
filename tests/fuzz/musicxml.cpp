// The MusicXML reader on any bytes, as XML or as a .mxl archive, with grace
// notes left out and kept. What it makes is a MIDI file the SMF reader reads
// whole, of at least one track, whose parts list; and an import of it, where
// there is one, gives a line the viewer loads. What it refuses, it refuses
// as a Failure.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/midi.h"
#include "formats/musicxml.h"
#include "formats/smf.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool keepGrace : {false, true}) {
        std::string midi;
        try {
            midi = formats::musicXmlToMidi(bytes, keepGrace);
        } catch (const formats::Failure&) {
            continue;
        }
        int tracks = 0;
        try {
            tracks = formats::smf::read(midi, [](int, const formats::smf::Event&) {}).tracks;
            formats::listParts(midi);
        } catch (const formats::Failure&) {
            fuzz::expect(false, "a MIDI file the reader refuses");
        }
        fuzz::expect(tracks >= 1, "a MIDI file of no track");
        try {
            formats::ImportedPart imported = formats::importMidi(midi, {});
            fuzz::expect(!imported.piece.records.empty() && imported.piece.records.size() <= MaxRecords,
                         "the import gave a line the viewer does not load");
        } catch (const formats::Failure&) {
        }
    }
    return 0;
}
