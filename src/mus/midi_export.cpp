#include "mus/midi_export.h"

#include <cmath>
#include <map>

#include "formats/pitch.h"
#include "formats/smf.h"
#include "mus/perform.h"
#include "platform/console/console.h"

namespace mus {

namespace {

constexpr uint16_t TicksPerQuarter = 500;
constexpr uint32_t UsPerQuarter = 500000;  // with 500 ticks a quarter note, a tick is a millisecond
constexpr int HighestKey = 127;
constexpr uint8_t Velocity = 100, ReleaseVelocity = 64;

int keyOf(const NOTEREC& r) { return formats::semitoneOf(r.note, r.octave) + formats::MidiKeyOfC0; }

formats::smf::Event noteEvent(uint64_t tick, uint8_t status, int key, uint8_t velocity)
{
    formats::smf::Event e;
    e.tick = tick;
    e.status = status;
    e.data[0] = static_cast<uint8_t>(key);
    e.data[1] = velocity;
    return e;
}

}  // namespace

MidiExport exportMidi(const formats::LoadedPiece& loaded)
{
    // The speaker's changes carry timer divisors; each divisor sounds the key
    // of the records that tune it, or none when that key is past MIDI's.
    MidiExport out;
    std::map<uint32_t, int> keys;
    for (size_t i = 0; i < loaded.sounds.size(); ++i) {
        uint16_t frequency = loaded.sounds[i].frequency;
        const NOTEREC& record = loaded.piece.records[i];
        if (frequency < LowestFrequencyHz) {
            out.unsounded += record.note != RestNote;
            continue;
        }
        int key = keyOf(record);
        bool playable = key >= 0 && key <= HighestKey;
        out.aboveKeys += !playable;
        keys.emplace(console::timerCount(frequency), playable ? key : -1);
    }
    const uint8_t tempo[] = {UsPerQuarter >> 16, UsPerQuarter >> 8 & 0xFF, UsPerQuarter & 0xFF};
    formats::smf::Event tempoChange;
    tempoChange.status = formats::smf::Meta;
    tempoChange.metaType = formats::smf::TempoChange;
    tempoChange.payload = std::string_view(reinterpret_cast<const char*>(tempo), sizeof tempo);
    std::vector<formats::smf::Event> events{tempoChange};

    Performance performance = perform(loaded.sounds);
    // A tone of 0 ms between two equal ones is heard as none: no note, and
    // no restrike of the tone around it.
    int sounding = -1;  // the key held down, if any
    for (const auto& change : heardChanges(performance)) {
        auto tick = static_cast<uint64_t>(std::llround(double(change.atUs) / 1000));
        if (sounding >= 0)
            events.push_back(noteEvent(tick, formats::smf::NoteOff, sounding, ReleaseVelocity));
        auto found = keys.find(change.divisor);
        sounding = change.divisor && found != keys.end() ? found->second : -1;
        if (sounding >= 0)
            events.push_back(noteEvent(tick, formats::smf::NoteOn, sounding, Velocity));
    }
    auto end = static_cast<uint64_t>(std::llround(double(performance.lengthUs) / 1000));
    if (sounding >= 0)
        events.push_back(noteEvent(end, formats::smf::NoteOff, sounding, ReleaseVelocity));
    out.bytes = formats::smf::writeSingleTrack(TicksPerQuarter, events);
    return out;
}

}  // namespace mus
