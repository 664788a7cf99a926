// The MusicXML import against MuseScore's MIDI of the same score: for each
// NAME read from standard input, CACHE/NAME.musicxml and CACHE/NAME.mxl are
// imported and compared with the import of CACHE/NAME.muse.mid, which has a
// first track of its own for the tempo (so its track N+1 is our track N).
// MuseScore's file differs from ours in two ways that are not the reading:
// it ends every note a tick (of 480 a quarter) early, and it names no track.
// So besides our file as it is, our file written as MuseScore writes (notes
// ended so, no names) is compared too: the part taken unasked, and the line
// of every part, record for record; where a line differs, the first record
// that does. bench/musicxml_match.sh makes the files and runs it.
//   build/musicxml_match CACHE < names
#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "formats/midi.h"
#include "formats/musicxml.h"
#include "formats/smf.h"
#include "mus/files.h"

namespace {

constexpr int MuseScoreTicks = 480;  // a quarter note in the MIDI files MuseScore writes
constexpr uint8_t TrackName = 0x03;

struct Counts {
    int scores = 0, sameTaken = 0, sameTakenUnnamed = 0, parts = 0, sameParts = 0;
};

// Our file as MuseScore writes it: every note ended a tick of 480 a quarter
// early (at a resolution that holds those ticks), and no track's name.
std::string asMuseScoreWrites(const std::string& bytes)
{
    std::vector<std::vector<formats::smf::Event>> tracks;
    std::deque<std::string> payloads;
    uint16_t from = formats::smf::read(bytes, [&](int track, const formats::smf::Event& e) {
                        if (size_t(track) > tracks.size())
                            tracks.resize(size_t(track));
                        if (e.status == formats::smf::Meta &&
                            (e.metaType == formats::smf::EndOfTrack || e.metaType == TrackName))
                            return;
                        formats::smf::Event copy = e;
                        payloads.emplace_back(e.payload);
                        copy.payload = payloads.back();
                        tracks[size_t(track) - 1].push_back(copy);
                    }).ticksPerQuarter;
    uint64_t to = std::lcm(uint64_t(from), uint64_t(MuseScoreTicks));
    if (to > 0x7FFF)
        throw formats::Failure("no resolution holds both " + std::to_string(from) + " and 480 ticks a quarter");
    for (std::vector<formats::smf::Event>& track : tracks) {
        for (formats::smf::Event& e : track) {
            e.tick = e.tick * to / from;
            bool off = (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data[1] == 0);
            if (off && e.tick > 0)
                e.tick -= to / MuseScoreTicks;
        }
        std::stable_sort(track.begin(), track.end(),
                         [](const formats::smf::Event& a, const formats::smf::Event& b) { return a.tick < b.tick; });
    }
    return formats::smf::writeTracks(uint16_t(to), tracks);
}

// The track taken unasked, 0 where none is.
int taken(const std::string& bytes)
{
    try {
        return formats::importMidi(bytes, {}).taken.front().part.track;
    } catch (const formats::Failure&) {
        return 0;
    }
}

// A part's line, or the import's refusal of it.
struct Line {
    std::vector<NOTEREC> records;
    std::string refusal;
};

Line lineOf(const std::string& bytes, formats::MidiPart part)
{
    try {
        return {formats::importMidi(bytes, part).piece.records, ""};
    } catch (const formats::Failure& e) {
        return {{}, e.what()};
    }
}

// Where one part's lines differ, "record N" or a refusal; empty when they do
// not (the same records, or the same refusal).
std::string difference(const std::string& ours, const std::string& theirs, formats::MidiPart part)
{
    Line a = lineOf(ours, part), b = lineOf(theirs, {part.track + 1, part.channel});
    if (a.refusal != b.refusal)
        return a.refusal.empty() ? "MuseScore's refused: " + b.refusal : "ours refused: " + a.refusal;
    auto same = [](const NOTEREC& x, const NOTEREC& y) {
        return x.octave == y.octave && x.note == y.note && x.staccato == y.staccato && x.length == y.length;
    };
    auto at = std::mismatch(a.records.begin(), a.records.end(), b.records.begin(), b.records.end(), same).first;
    return at == a.records.end() && a.records.size() == b.records.size()
               ? ""
               : "record " + std::to_string(at - a.records.begin());
}

void compare(const std::string& name, const std::string& score, const std::string& theirs, Counts& counts)
{
    std::string kind = score.substr(score.rfind('.') + 1), ours, written;
    ++counts.scores;
    try {
        ours = formats::musicXmlToMidi(mus::readInput(score), false);
        written = asMuseScoreWrites(ours);
    } catch (const std::exception& e) {
        std::printf("%-24s %-8s refused: %s\n", name.c_str(), kind.c_str(), e.what());
        return;
    }
    int ourTrack = taken(ours), writtenTrack = taken(written), theirTrack = std::max(taken(theirs) - 1, 0);
    counts.sameTaken += ourTrack == theirTrack;
    counts.sameTakenUnnamed += writtenTrack == theirTrack;
    int same = 0, parts = 0;
    std::string first;
    for (const formats::PartSummary& part : formats::listParts(ours)) {
        ++parts;
        std::string differs = difference(written, theirs, part.part);
        if (differs.empty())
            ++same;
        else if (first.empty())
            first = ", not track " + std::to_string(part.part.track) + ": " + differs;
    }
    counts.parts += parts;
    counts.sameParts += same;
    std::printf("%-24s %-8s taken %2d (unnamed %2d), MuseScore's %2d%s; %2d of %2d parts the same%s\n", name.c_str(),
                kind.c_str(), ourTrack, writtenTrack, theirTrack, ourTrack == theirTrack ? "" : " (differs)", same,
                parts, first.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicxml_match CACHE < names\n");
        return 2;
    }
    std::string cache = argv[1];
    Counts counts;
    for (std::string name; std::getline(std::cin, name);) {
        std::string base = cache + "/" + name, midi = base + ".muse.mid";
        if (!std::filesystem::exists(midi) || !std::filesystem::exists(base + ".musicxml")) {
            std::printf("%-24s MuseScore made no score or no MIDI of it\n", name.c_str());
            continue;
        }
        std::string theirs = mus::readInput(midi);
        for (const char* kind : {".musicxml", ".mxl"})
            if (std::filesystem::exists(base + kind))
                compare(name, base + kind, theirs, counts);
    }
    std::printf(
        "\n%d scores: the part taken unasked is MuseScore's in %d (%d with our file written as MuseScore "
        "writes); %d of %d parts the same line record for record\n",
        counts.scores, counts.sameTaken, counts.sameTakenUnnamed, counts.sameParts, counts.parts);
    return 0;
}
