// One ABC tune imported two ways, note for note: through our reader
// (formats::abcToMidi), and through abc2midi's MIDI file of it; both then
// through the same MIDI import. Every part with notes is imported on its
// own, and the lines must hold the same keys, each struck within 1 ms.
//
//   abc_compare FILE.abc                         the tunes: X: number, tab, title
//   abc_compare FILE.abc N THEIRS.mid [--keep-grace] [--show]
//   abc_compare FILE.abc N --write OURS.mid [--keep-grace]   our MIDI file of the tune
//
// Exit status 0 when the tunes agree, 1 when they differ (one line says
// where), 2 when either side is refused (one line says why).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/abc.h"
#include "formats/midi.h"
#include "formats/pitch.h"
#include "music/musiclib.h"
#include "music/timeline.h"
#include "platform/console/console.h"

namespace {

struct Onset {
    int64_t ms;
    NOTEREC record;
};

std::string slurp(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot read\n";
        std::exit(2);
    }
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Where each tone of the line starts sounding, as the viewer plays it.
std::vector<Onset> onsets(const formats::Piece& piece)
{
    music::ToneTimeline timeline;
    std::vector<Onset> out;
    for (const NOTEREC& r : piece.records) {
        SOUNDREC s = sound_of(r);
        if (r.note != RestNote && s.frequency >= LowestFrequencyHz)
            out.push_back({timeline.atMs() + timeline.gapBefore(s.frequency), r});
        timeline.play(s);
    }
    return out;
}

std::string name(const NOTEREC& r) { return formats::pitchName(r.note, r.octave); }

// The line of every part with notes but drums, in track order.
std::vector<std::vector<Onset>> lines(const std::string& midi)
{
    std::vector<std::vector<Onset>> out;
    for (const formats::PartSummary& p : formats::listParts(midi))
        if (p.part.channel != formats::DrumChannel)
            out.push_back(onsets(formats::importMidi(midi, p.part).piece));
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2) {
        for (const formats::AbcTune& t : formats::abcTunes(slurp(argv[1])))
            std::printf("%d\t%s\n", t.number, t.title.c_str());
        return 0;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: abc_compare FILE.abc [N THEIRS.mid [--keep-grace] [--show]]\n");
        return 2;
    }
    bool keepGrace = false, show = false;
    for (int i = 3; i < argc; ++i) {
        keepGrace |= std::string(argv[i]) == "--keep-grace";
        show |= std::string(argv[i]) == "--show";
    }
    std::vector<std::vector<Onset>> ours, theirs;
    try {
        std::string midi = formats::abcToMidi(slurp(argv[1]), std::atoi(argv[2]), keepGrace);
        if (std::string(argv[3]) == "--write" && argc > 4) {
            std::ofstream(argv[4], std::ios::binary) << midi;
            return 0;
        }
        ours = lines(midi);
    } catch (const formats::Failure& e) {
        std::printf("ours refused: %s\n", e.what());
        return 2;
    }
    try {
        theirs = lines(slurp(argv[3]));
    } catch (const formats::Failure& e) {
        std::printf("theirs refused: %s\n", e.what());
        return 2;
    }
    if (show)
        for (size_t p = 0; p < std::max(ours.size(), theirs.size()); ++p) {
            std::printf("part %zu\n", p + 1);
            for (size_t i = 0;
                 i < std::max(p < ours.size() ? ours[p].size() : 0, p < theirs.size() ? theirs[p].size() : 0); ++i) {
                auto cell = [&](const std::vector<std::vector<Onset>>& side) {
                    return p < side.size() && i < side[p].size()
                               ? std::to_string(side[p][i].ms) + " " + name(side[p][i].record)
                               : std::string("-");
                };
                std::printf("  %-16s %s\n", cell(ours).c_str(), cell(theirs).c_str());
            }
        }
    if (ours.size() != theirs.size()) {
        std::printf("parts: ours %zu, theirs %zu\n", ours.size(), theirs.size());
        return 1;
    }
    for (size_t p = 0; p < ours.size(); ++p) {
        const std::vector<Onset>& a = ours[p];
        const std::vector<Onset>& b = theirs[p];
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i].record.note != b[i].record.note || a[i].record.octave != b[i].record.octave ||
                std::llabs(a[i].ms - b[i].ms) > 1) {
                std::printf("part %zu, tone %zu: ours %s at %lld ms, theirs %s at %lld ms\n", p + 1, i + 1,
                            name(a[i].record).c_str(), (long long)a[i].ms, name(b[i].record).c_str(),
                            (long long)b[i].ms);
                return 1;
            }
        if (a.size() != b.size()) {
            std::printf("part %zu: ours %zu tones, theirs %zu\n", p + 1, a.size(), b.size());
            return 1;
        }
    }
    return 0;
}
