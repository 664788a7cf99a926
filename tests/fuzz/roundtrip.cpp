// A loadable note file written as MIDI and imported again (its short notes
// kept, which a MIDI file cannot tell from grace notes): wherever MIDI holds
// every tone (none above key 127), the import sounds exactly as the file does,
// each change at its millisecond; otherwise, or where the import refuses, the
// refusal is one line of its own.
#include <string>

#include "formats/midi.h"
#include "fuzz.h"
#include "mus/midi_export.h"
#include "mus/perform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    formats::LoadedPiece original;
    try {
        original = formats::readPiece(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const mus::Failure&) {
        return 0;
    }
    mus::MidiExport file;
    try {
        file = mus::exportMidi(original);
    } catch (const mus::Failure& e) {
        std::string why = e.what();
        fuzz::expect(!why.empty() && why.find('\n') == std::string::npos, "an export refused without one line");
        return 0;
    }
    formats::LoadedPiece again;
    try {
        again = formats::readPiece(
            formats::pieceBytes(formats::importMidi(file.bytes, {}, {.keepGrace = true, .keepSilence = true}).piece));
    } catch (const mus::Failure& e) {
        std::string why = e.what();
        fuzz::expect(!why.empty() && why.find('\n') == std::string::npos, "an import refused without one line");
        return 0;
    }
    if (file.aboveKeys)
        return 0;
    auto before = mus::heardChanges(mus::perform(original.sounds));
    auto after = mus::heardChanges(mus::perform(again.sounds));
    fuzz::expect(before.size() == after.size(), "the import of the export has more or fewer changes");
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        fuzz::expect(before[i].divisor == after[i].divisor, "the import of the export sounds another tone");
        fuzz::expect(before[i].atUs == after[i].atUs, "the import of the export sounds a tone at another time");
    }
    return 0;
}
