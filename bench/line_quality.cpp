// How well the line `mus import` makes of the labelled part sounds like the
// part, over the evaluation set (bench/melody_labels.tsv): the first part
// labelled in each file is imported (as --track and --channel ask, with the
// silence before it kept, so that its times are the file's), its records are
// played as the viewer plays them, and what is heard is set against the
// part's top line as python3-mido reads the file (bench/part_notes.py):
//   - exact: the top line's onsets heard at their pitch within 15 ms;
//   - late: heard at their pitch, but later or sooner than that;
//   - missing: not heard at all;
//   - extra: tones heard that start no note of the top line (a held note
//     struck again, an inner voice, an ornament);
//   - short rests: rest records in silences under 10 ms, each a place on the
//     staff for nothing one can hear.
// The top line is the highest key of each onset, unless a higher key struck
// before is held until that note ends or longer (an inner voice under a held
// top note); a note under 50 ms leading by a step into the next is an
// ornament, not the line. A part that strikes chords at no more than a tenth
// of its onsets counts as one line, where every onset should be exact; as in
// the import, notes struck within 30 ms of each other are one chord (a strum,
// a player's chord not quite together).
//   build/line_quality [bench/melody_labels.tsv]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "evaluation_set.h"
#include "formats/midi.h"
#include "formats/pitch.h"
#include "music/musiclib.h"
#include "music/timeline.h"

namespace {

constexpr int64_t ExactMs = 15;
constexpr int64_t ShortestRestMs = 10;
constexpr int64_t OrnamentMs = 50;
constexpr int OrnamentStep = 2;
constexpr double ChordedShare = 0.1;
constexpr int64_t StrumMs = 30;  // as the import, notes struck this close are one chord

struct Note {
    int64_t start, end;
    int key;
};

struct Onset {
    int64_t ms, end;
    uint16_t frequency;
};

uint16_t frequencyOf(int key)
{
    formats::Pitch pitch{};
    return formats::pitchOf(key - formats::MidiKeyOfC0, pitch) ? get_note_freq(pitch.note, pitch.octave) : 0;
}

std::vector<Note> partNotes(const std::string& file, const formats::MidiPart& part, const std::string& out)
{
    if (!evaluation::run({"/usr/bin/python3", BENCH_DIR "/part_notes.py", file, std::to_string(part.track),
                          std::to_string(part.channel), out}))
        throw mus::Failure("bench/part_notes.py could not read " + file + " (install python3-mido)");
    std::vector<Note> notes;
    std::ifstream in(out);
    for (Note n{}; in >> n.start >> n.end >> n.key;)
        notes.push_back(n);
    return notes;
}

// The part's top line, as the comment at the top says; `chorded` is the
// share of its onsets that strike two keys or more.
std::vector<Onset> topLine(const std::vector<Note>& notes, double& chorded)
{
    struct Top {
        int64_t ms, end;
        int key;
    };
    std::vector<Top> line;
    std::vector<Note> sounding;   // struck before the onset at hand, still held
    int strokes = 0, chords = 0;  // onsets within StrumMs of a stroke's first are that stroke's
    int64_t strokeMs = 0;
    size_t strokeNotes = 0;
    for (size_t i = 0; i < notes.size();) {
        int64_t ms = notes[i].start;
        std::erase_if(sounding, [&](const Note& n) { return n.end <= ms; });
        size_t first = i;
        Note top = notes[i];
        for (; i < notes.size() && notes[i].start == ms; ++i)
            if (notes[i].key > top.key)
                top = notes[i];
        if (strokes == 0 || ms - strokeMs >= StrumMs) {
            chords += strokeNotes > 1;
            ++strokes;
            strokeMs = ms;
            strokeNotes = 0;
        }
        strokeNotes += i - first;
        bool hidden = std::any_of(sounding.begin(), sounding.end(),
                                  [&](const Note& n) { return n.key > top.key && n.end >= top.end; });
        if (!hidden)
            line.push_back({ms, top.end, top.key});
        sounding.insert(sounding.end(), notes.begin() + std::ptrdiff_t(first), notes.begin() + std::ptrdiff_t(i));
    }
    chords += strokeNotes > 1;
    chorded = strokes ? double(chords) / strokes : 0;
    std::vector<Onset> out;
    for (size_t i = 0; i < line.size(); ++i) {
        const Top& t = line[i];
        bool ornament = i + 1 < line.size() && t.end - t.ms < OrnamentMs && line[i + 1].ms - t.end <= ExactMs &&
                        t.key != line[i + 1].key && std::abs(t.key - line[i + 1].key) <= OrnamentStep;
        if (!ornament)
            out.push_back({t.ms, t.end, frequencyOf(t.key)});
    }
    return out;
}

// The speaker as the records play on it (music::playRecord's steps): the
// moment each tone starts to sound, and its frequency.
class Listener {
public:
    std::vector<Onset> heard;

    void nosound() { tone = 0; }
    void sound(uint16_t frequency)
    {
        if (frequency < LowestFrequencyHz)
            return;
        if (frequency != tone)
            heard.push_back({ms, ms, frequency});
        tone = frequency;
    }
    void delay(uint16_t length) { ms += length; }
    int64_t now() const { return ms; }

private:
    uint16_t tone = 0;
    int64_t ms = 0;
};

struct Figures {
    int files = 0, onsets = 0, exact = 0, late = 0, missing = 0, extra = 0, records = 0, shortRests = 0;

    void add(const Figures& f)
    {
        files += f.files;
        onsets += f.onsets;
        exact += f.exact;
        late += f.late;
        missing += f.missing;
        extra += f.extra;
        records += f.records;
        shortRests += f.shortRests;
    }
};

Figures measure(const std::vector<NOTEREC>& records, const std::vector<Onset>& line)
{
    Listener speaker;
    int16_t last = 0;
    std::vector<int64_t> starts;
    for (const NOTEREC& r : records) {
        starts.push_back(speaker.now());
        music::playRecord(speaker, last, sound_of(r));
    }
    starts.push_back(speaker.now());
    Figures f;
    f.files = 1;
    f.records = int(records.size());
    // Rest records in silences shorter than a rest's gap: a run of rests and
    // unheard tones until the next tone that sounds.
    for (size_t i = 0; i < records.size();) {
        auto silent = [&](size_t k) {
            return records[k].note == RestNote || sound_of(records[k]).frequency < LowestFrequencyHz;
        };
        if (!silent(i)) {
            ++i;
            continue;
        }
        size_t first = i, rests = 0;
        for (; i < records.size() && silent(i); ++i)
            rests += records[i].note == RestNote;
        if (starts[i] - starts[first] < ShortestRestMs)
            f.shortRests += int(rests);
    }
    // Each tone heard starts the earliest note of its pitch, not yet taken,
    // that it falls within.
    std::vector<bool> taken(line.size());
    for (const Onset& h : speaker.heard) {
        bool found = false;
        for (size_t i = 0; i < line.size() && !found; ++i) {
            const Onset& n = line[i];
            if (!taken[i] && n.frequency == h.frequency && h.ms >= n.ms - ExactMs &&
                h.ms < std::max(n.end, n.ms + ExactMs)) {
                taken[i] = found = true;
                (std::abs(h.ms - n.ms) <= ExactMs ? f.exact : f.late)++;
            }
        }
        f.extra += !found;
    }
    f.onsets = int(line.size());
    f.missing = f.onsets - f.exact - f.late;
    return f;
}

void print(const std::string& what, const Figures& f)
{
    auto percent = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("%-30s %5d %6d %5.1f %% %5d %5d %5d %6d %5d\n", what.c_str(), f.onsets, f.exact,
                percent(f.exact, f.onsets), f.late, f.missing, f.extra, f.records, f.shortRests);
}

formats::MidiPart partOf(const std::string& text)
{
    size_t colon = text.find(':');
    return {std::atoi(text.substr(0, colon).c_str()), std::atoi(text.substr(colon + 1).c_str())};
}

}  // namespace

int main(int argc, char** argv)
{
    std::string table = argc > 1 ? argv[1] : BENCH_DIR "/melody_labels.tsv";
    std::map<std::string, Figures> bySource;
    Figures all, oneLine;
    try {
        evaluation::Files set;
        std::string notesFile = set.scratchFile("notes.txt");
        std::printf("%-30s %5s %6s %7s %5s %5s %5s %6s %5s\n", "file (the part measured)", "notes", "exact", "", "late",
                    "miss", "extra", "recs", "short");
        for (const evaluation::Label& label : evaluation::labels(table)) {
            if (label.parts.empty())
                continue;
            formats::MidiPart part = partOf(label.parts.front());
            std::string path = set.path(label);
            formats::ImportOptions keep;
            keep.keepSilence = true;
            std::vector<NOTEREC> records = formats::importMidi(mus::readWhole(path), part, keep).piece.records;
            double chorded = 0;
            std::vector<Onset> line = topLine(partNotes(path, part, notesFile), chorded);
            Figures f = measure(records, line);
            print(evaluation::shortName(label) + " " + label.parts.front() + (chorded <= ChordedShare ? "" : " ch"), f);
            bySource[label.source].add(f);
            all.add(f);
            if (chorded <= ChordedShare)
                oneLine.add(f);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "line_quality: %s\n", e.what());
        return 1;
    }
    std::printf("\n(\"ch\": the part strikes chords at more than a tenth of its onsets)\n");
    std::printf("%-30s %5s %6s %7s %5s %5s %5s %6s %5s\n", "source (files)", "notes", "exact", "", "late", "miss",
                "extra", "recs", "short");
    for (const auto& [source, f] : bySource)
        print(source + " (" + std::to_string(f.files) + ")", f);
    print("one-line parts (" + std::to_string(oneLine.files) + ")", oneLine);
    print("all (" + std::to_string(all.files) + ")", all);
    return 0;
}
