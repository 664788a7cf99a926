// The MIDI reader on any bytes. A file that reads gives its events track by
// track, in time order, each payload within the file, and no more tracks than
// its header declares. Its listing of parts and the import of its most
// melodic part refuse whatever the reader refuses; a part listed is sound
// (keys 0 to 127, the lowest, mean and highest in order), and an import gives
// a line the viewer loads, from one of the parts listed.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/midi.h"
#include "formats/smf.h"
#include "fuzz.h"

namespace {

bool sound(const formats::PartSummary& p)
{
    return p.part.track >= 1 && p.part.channel >= 1 && p.part.channel <= 16 && p.notes >= 1 && p.lowestKey >= 0 &&
           p.lowestKey <= p.meanKey && p.meanKey <= p.highestKey && p.highestKey <= 127 && p.polyphonic >= 0 &&
           p.polyphonic <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto within = [&](std::string_view part) {
        auto at = reinterpret_cast<uintptr_t>(part.data()), start = reinterpret_cast<uintptr_t>(bytes.data());
        return part.empty() || (at >= start && at + part.size() <= start + bytes.size());
    };
    bool readable = true;
    try {
        int lastTrack = 0;
        uint64_t lastTick = 0;
        formats::smf::Header header = formats::smf::read(bytes, [&](int track, const formats::smf::Event& event) {
            fuzz::expect(track >= 1 && track >= lastTrack, "tracks out of order");
            if (track != lastTrack)
                lastTick = 0;
            fuzz::expect(event.tick >= lastTick, "events out of time order");
            fuzz::expect(within(event.payload), "a payload outside the file");
            lastTrack = track;
            lastTick = event.tick;
        });
        fuzz::expect(lastTrack <= header.tracks, "more tracks than the header declares");
    } catch (const formats::Failure&) {
        readable = false;
    }

    std::vector<formats::PartSummary> parts;
    bool listed = true;
    try {
        parts = formats::listParts(bytes);
    } catch (const formats::Failure&) {
        listed = false;
    }
    fuzz::expect(readable || !listed, "parts listed from a file the reader refuses");
    fuzz::expect(std::all_of(parts.begin(), parts.end(), sound), "a part listed with impossible keys or counts");

    formats::ImportedPart imported;
    try {
        imported = formats::importMidi(bytes, {});
    } catch (const formats::Failure&) {
        return 0;
    }
    fuzz::expect(listed, "the import took a file whose parts cannot be listed");
    fuzz::expect(!imported.piece.records.empty() && imported.piece.records.size() <= MaxRecords,
                 "the import gave a line the viewer does not load");
    fuzz::expect(std::any_of(parts.begin(), parts.end(),
                             [&](const formats::PartSummary& p) {
                                 return p.part.track == imported.taken.front().part.track &&
                                        p.part.channel == imported.taken.front().part.channel;
                             }),
                 "the import took a part that is not listed");
    return 0;
}
