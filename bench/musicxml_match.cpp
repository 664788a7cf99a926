// The MusicXML import against MuseScore's MIDI of the same score: for each
// NAME read from standard input, CACHE/NAME.musicxml and CACHE/NAME.mxl are
// imported and compared with the import of CACHE/NAME.muse.mid (which has a
// first track of its own for the tempo, so its track N+1 is our track N): the
// part taken unasked, and the line of every part with notes, record for
// record; where a line differs, the first record that does and its time.
// bench/musicxml_match.sh makes the files and runs it.
//   build/musicxml_match CACHE < names
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

struct Counts {
    int files = 0, sameTaken = 0, parts = 0, sameParts = 0, sameRecords = 0;
};

// A line's notes and rests as a listener hears them: each record's start and
// pitch, leaving out the records of 2 ms or less that the import writes where
// a note ends a moment before the next starts, as every note of MuseScore's
// does (it ends each a tick of 480 a quarter early).
struct Heard {
    int64_t ms;
    int octave, note, staccato;
};

std::vector<Heard> heard(const formats::Piece& piece)
{
    std::vector<Heard> out;
    int64_t ms = 0;
    for (const NOTEREC& r : piece.records) {
        if (r.length > 2)
            out.push_back({ms, r.octave, r.note, r.staccato});
        ms += r.length;
    }
    return out;
}

// Where two lines first differ, as "note I at T ms: ..."; empty when they do
// not: the same notes and rests, each starting within a millisecond of the
// other's (MuseScore rounds its times to ticks of 480 a quarter).
std::string difference(const formats::Piece& ourPiece, const formats::Piece& theirPiece)
{
    std::vector<Heard> ours = heard(ourPiece), theirs = heard(theirPiece);
    for (size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
        if (i >= ours.size() || i >= theirs.size())
            return "note " + std::to_string(i) + ": " + (i >= ours.size() ? "ours ends" : "MuseScore's ends");
        const Heard &a = ours[i], &b = theirs[i];
        if (a.octave != b.octave || a.note != b.note || a.staccato != b.staccato || std::abs(a.ms - b.ms) > 1) {
            char text[160];
            std::snprintf(text, sizeof text, "note %zu: {%d %d} at %lld ms, MuseScore's {%d %d} at %lld ms", i,
                          a.octave, a.note, static_cast<long long>(a.ms), b.octave, b.note,
                          static_cast<long long>(b.ms));
            return text;
        }
    }
    return "";
}

// Our file with every note ended as MuseScore ends it, a tick of 480 a
// quarter early, at a resolution that holds those ticks: what is left
// between its import and MuseScore's is a difference of the reading.
std::string endedEarly(const std::string& bytes)
{
    std::vector<std::vector<formats::smf::Event>> tracks;
    std::deque<std::string> payloads;
    uint16_t from = formats::smf::read(bytes, [&](int track, const formats::smf::Event& e) {
                        if (size_t(track) > tracks.size())
                            tracks.resize(size_t(track));
                        if (e.status == formats::smf::Meta && e.metaType == formats::smf::EndOfTrack)
                            return;
                        formats::smf::Event copy = e;
                        payloads.emplace_back(e.payload);
                        copy.payload = payloads.back();
                        tracks[size_t(track) - 1].push_back(copy);
                    }).ticksPerQuarter;
    uint64_t to = std::lcm(uint64_t(from), uint64_t(MuseScoreTicks));
    if (to > 0x7FFF)
        return bytes;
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

void compare(const std::string& name, const std::string& score, const std::string& theirs, Counts& counts)
{
    std::string ours;
    try {
        ours = formats::musicXmlToMidi(mus::readInput(score), false);
    } catch (const std::exception& e) {
        std::printf("%-28s %-6s refused: %s\n", name.c_str(), score.substr(score.rfind('.') + 1).c_str(), e.what());
        ++counts.files;
        return;
    }
    ++counts.files;
    std::string kind = score.substr(score.rfind('.') + 1);
    auto taken = [](const std::string& bytes) {
        try {
            return formats::importMidi(bytes, {}).taken.front().part.track;
        } catch (const formats::Failure&) {
            return 0;
        }
    };
    int ourTrack = taken(ours), theirTrack = std::max(taken(theirs) - 1, 0);
    counts.sameTaken += ourTrack == theirTrack;
    std::string early = endedEarly(ours);
    int same = 0, parts = 0, sameRecords = 0;
    std::string first, firstRecord;
    for (const formats::PartSummary& part : formats::listParts(ours)) {
        ++parts;
        formats::MidiPart asked = part.part;
        std::string differs;
        try {
            formats::Piece a = formats::importMidi(ours, asked).piece;
            formats::Piece b = formats::importMidi(theirs, {asked.track + 1, asked.channel}).piece;
            differs = difference(a, b);
        } catch (const formats::Failure& e) {
            differs = e.what();
        }
        if (differs.empty())
            ++same;
        else if (first.empty())
            first = "track " + std::to_string(part.part.track) + " " + differs;
        std::string recordDiffers;
        try {
            const std::vector<NOTEREC> a = formats::importMidi(early, asked).piece.records;
            const std::vector<NOTEREC> b = formats::importMidi(theirs, {asked.track + 1, asked.channel}).piece.records;
            size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const NOTEREC& x, const NOTEREC& y) {
                                          return x.octave == y.octave && x.note == y.note && x.staccato == y.staccato &&
                                                 x.length == y.length;
                                      })
                            .first -
                        a.begin();
            if (at != a.size() || a.size() != b.size())
                recordDiffers = "record " + std::to_string(at);
        } catch (const formats::Failure& e) {
            recordDiffers = e.what();
        }
        if (recordDiffers.empty())
            ++sameRecords;
        else if (firstRecord.empty())
            firstRecord = "track " + std::to_string(part.part.track) + " " + recordDiffers;
    }
    counts.sameRecords += sameRecords;
    counts.parts += parts;
    counts.sameParts += same;
    std::printf(
        "%-24s %-8s taken %2d, MuseScore's %2d%s; %2d of %2d parts the same%s%s; ended early, %2d the same "
        "to the record%s%s\n",
        name.c_str(), kind.c_str(), ourTrack, theirTrack, ourTrack == theirTrack ? "" : " (differs)", same, parts,
        first.empty() ? "" : " (", first.empty() ? "" : (first + ")").c_str(), sameRecords,
        firstRecord.empty() ? "" : ", not ", firstRecord.c_str());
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
            std::printf("%-28s MuseScore made no score or no MIDI of it\n", name.c_str());
            continue;
        }
        std::string theirs = mus::readInput(midi);
        for (const char* kind : {".musicxml", ".mxl"})
            if (std::filesystem::exists(base + kind))
                compare(name, base + kind, theirs, counts);
    }
    std::printf(
        "\n%d scores: the same part taken in %d; %d of %d parts the same line note for note; with our notes "
        "ended as MuseScore ends them, %d the same to the record\n",
        counts.files, counts.sameTaken, counts.sameParts, counts.parts, counts.sameRecords);
    return 0;
}
