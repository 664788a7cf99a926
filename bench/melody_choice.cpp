// How often `mus import` takes the part a musician would call the melody,
// over the labelled evaluation set (bench/melody_labels.tsv). For every file:
// the part taken, the parts labelled and each part's score, with the weights
// the import ships (fitted on this set, so their hit rate here is no result).
// Then the measure that is one: the score's weights fitted afresh on every
// source but one and tried on the one left out, each source in turn, by
// default and with every track name removed, per source and overall, the
// files missed so, and the mean chance the fit gives the labelled parts held
// out (a smoother measure than the hits, for comparing terms).
// With --traits, each part's traits too, one line each; with --terms, each
// part's terms written to a table for bench/melody_tree.py.
//   build/melody_choice [--traits] [--terms TERMS.tsv] [bench/melody_labels.tsv]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "evaluation_set.h"
#include "formats/melody.h"
#include "formats/midi.h"

namespace {

// The linear score's terms (formats::melodyTerms), which the fit weighs afresh.
using Vector = formats::MelodyTerms;
constexpr int Terms = int(std::tuple_size_v<Vector>);
constexpr const char* TermNames[Terms] = {
    "evenness", "height",     "sounding", "unstepped chords", "chords", "leaps", "pitches", "patterns", "named",
    "turns",    "repetition", "busy",     "length",           "echo",   "riff",  "h^2",     "pace",     "pace^2"};

// A file's parts the choice is among (all but drums, as the import chooses).
struct Candidate {
    Vector x;
    int notes;
    bool labelled;
    std::string where;  // TRACK:CHANNEL
};

struct File {
    std::string source, name;
    std::vector<Candidate> parts, partsUnnamed;
};

std::vector<Candidate> candidates(const evaluation::Label& label, const std::vector<formats::PartSummary>& parts)
{
    std::vector<Candidate> out;
    for (const formats::PartSummary& s : parts)
        if (!formats::isDrums(s))
            out.push_back({formats::melodyTerms(s.traits), s.notes, evaluation::labelled(label, s.part),
                           evaluation::where(s.part)});
    return out;
}

// The part weights w take: the highest score wins, the part with more notes
// on a tie, as the import chooses.
const Candidate* taken(const std::vector<Candidate>& parts, const Vector& w)
{
    const Candidate* best = nullptr;
    for (const Candidate& c : parts) {
        double s = formats::weighed(c.x, w);
        if (!best || s > formats::weighed(best->x, w) || (s == formats::weighed(best->x, w) && c.notes > best->notes))
            best = &c;
    }
    return best;
}

bool hit(const std::vector<Candidate>& parts, const Vector& w)
{
    const Candidate* best = taken(parts, w);
    return best && best->labelled;
}

// The chance weights w give a file's labelled parts: each part's in
// proportion to exp(score), as the fit reckons it.
double chance(const std::vector<Candidate>& parts, const Vector& w)
{
    double most = -INFINITY;
    for (const Candidate& c : parts)
        most = std::max(most, formats::weighed(c.x, w));
    double all = 0, chosen = 0;
    for (const Candidate& c : parts) {
        double e = std::exp(formats::weighed(c.x, w) - most);
        all += e;
        chosen += c.labelled ? e : 0;
    }
    return chosen / all;
}

// Each file counts twice, by default and with its names removed, so that the
// weights lean on the names only as far as the music leaves them to.
int hitCount(const std::vector<const File*>& files, const Vector& w)
{
    int n = 0;
    for (const File* f : files)
        n += hit(f->parts, w) + hit(f->partsUnnamed, w);
    return n;
}

// Weights fitted on the files given, each by default and with its names
// removed: the likelihood that each file's labelled part is the one chosen,
// the parts' chances in proportion to exp(score) (a conditional logit), made
// as high as it goes less a slight pull towards zero, by gradient ascent
// from zero. (Moving the weights further for more hits on the files fitted
// to, or a stronger pull, gave fewer hits on the sources held out.)
Vector fit(const std::vector<const File*>& files)
{
    constexpr int Steps = 3000;
    constexpr double Rate = 0.5, Pull = 0.001;
    Vector w{};
    for (int step = 0; step < Steps; ++step) {
        Vector gradient{};
        for (const File* f : files)
            for (const std::vector<Candidate>* parts : {&f->parts, &f->partsUnnamed}) {
                double most = -INFINITY;
                for (const Candidate& c : *parts)
                    most = std::max(most, formats::weighed(c.x, w));
                double all = 0, chosen = 0;
                Vector meanAll{}, meanChosen{};
                for (const Candidate& c : *parts) {
                    double e = std::exp(formats::weighed(c.x, w) - most);
                    all += e;
                    chosen += c.labelled ? e : 0;
                    for (int i = 0; i < Terms; ++i) {
                        meanAll[size_t(i)] += e * c.x[size_t(i)];
                        meanChosen[size_t(i)] += c.labelled ? e * c.x[size_t(i)] : 0;
                    }
                }
                for (int i = 0; chosen > 0 && i < Terms; ++i)
                    gradient[size_t(i)] += meanChosen[size_t(i)] / chosen - meanAll[size_t(i)] / all;
            }
        for (int i = 0; i < Terms; ++i)
            w[size_t(i)] += Rate * (gradient[size_t(i)] / double(2 * files.size()) - 2 * Pull * w[size_t(i)]);
    }
    return w;
}

void printWeights(const std::string& what, const Vector& w)
{
    std::printf("%-42s", what.c_str());
    for (double v : w)
        std::printf(" %6.2f", v);
}

// Every file's candidates, a line each: the source, the file's number and
// name, "named" or "unnamed", whether it is labelled, its notes, then its terms.
bool writeTerms(const std::string& path, const std::vector<File>& files)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out)
        return false;
    for (size_t i = 0; i < files.size(); ++i)
        for (bool named : {true, false})
            for (const Candidate& c : named ? files[i].parts : files[i].partsUnnamed) {
                std::fprintf(out, "%s\t%zu\t%s\t%s\t%d\t%d", files[i].source.c_str(), i, files[i].name.c_str(),
                             named ? "named" : "unnamed", int(c.labelled), c.notes);
                for (double v : c.x)
                    std::fprintf(out, "\t%.6g", v);
                std::fprintf(out, "\n");
            }
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool traits = false;
    std::string table = BENCH_DIR "/melody_labels.tsv", termsTable;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--traits")
            traits = true;
        else if (arg == "--terms" && i + 1 < argc)
            termsTable = argv[++i];
        else
            table = arg;
    }
    std::vector<File> files;
    int unclear = 0, hits = 0, hitsUnnamed = 0;
    try {
        evaluation::Files set;
        for (const evaluation::Label& label : evaluation::labels(table)) {
            if (label.parts.empty()) {
                ++unclear;
                std::printf("%s: no tune stands out (%s); left out\n", evaluation::shortName(label).c_str(),
                            label.why.c_str());
                continue;
            }
            std::string bytes = set.bytes(label), unnamed = evaluation::withoutNames(bytes);
            std::vector<formats::PartSummary> parts = formats::listParts(bytes);
            formats::PartSummary taken = formats::importMidi(bytes, {}).taken.front();
            formats::PartSummary takenUnnamed = formats::importMidi(unnamed, {}).taken.front();
            bool hit = evaluation::labelled(label, taken.part);
            bool hitUnnamed = evaluation::labelled(label, takenUnnamed.part);
            hits += hit;
            hitsUnnamed += hitUnnamed;
            std::string scores;
            for (const formats::PartSummary& s : parts) {
                if (s.part.channel == formats::DrumChannel)
                    continue;
                bool mine = evaluation::labelled(label, s.part);
                char text[64];
                std::snprintf(text, sizeof text, " %s%s=%.2f", evaluation::where(s.part).c_str(), mine ? "*" : "",
                              s.score);
                scores += text;
                const formats::MelodyTraits& t = s.traits;
                if (traits)
                    std::printf(
                        "    %-6s%s onsets %5d mean %5.1f steps %.2f leaps %.2f pitches %.2f patterns %.2f "
                        "even %.2f sounding %.2f chords %.2f turns %.2f repeats %.2f busy %.2f length %.2f echo %.2f "
                        "riff %.2f apart %.2f%s: %.2f\n",
                        evaluation::where(s.part).c_str(), mine ? "*" : " ", t.onsets, t.meanKey, t.steps, t.leaps,
                        t.pitchVariety, t.patternVariety, t.evenness, t.sounding, t.chords, t.turns, t.repetition,
                        t.busyShare, t.lengthShare, t.echo, t.riff, t.beatsApart, t.named ? " named" : "", s.score);
            }
            std::printf("%-28s took %-5s %s, without names %-5s %s; labelled", evaluation::shortName(label).c_str(),
                        evaluation::where(taken.part).c_str(), hit ? "hit " : "MISS",
                        evaluation::where(takenUnnamed.part).c_str(), hitUnnamed ? "hit " : "MISS");
            for (const std::string& part : label.parts)
                std::printf(" %s", part.c_str());
            std::printf(";%s\n", scores.c_str());
            File f{label.source, evaluation::shortName(label), candidates(label, parts),
                   candidates(label, formats::listParts(unnamed))};
            if (std::none_of(f.parts.begin(), f.parts.end(), [](const Candidate& c) { return c.labelled; }))
                throw mus::Failure(f.name + ": no part of the file is the one labelled");
            files.push_back(std::move(f));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "melody_choice: %s\n", e.what());
        return 1;
    }
    if (!termsTable.empty() && !writeTerms(termsTable, files)) {
        std::fprintf(stderr, "melody_choice: cannot write %s\n", termsTable.c_str());
        return 1;
    }
    auto percent = [](int part, int whole) { return whole ? 100.0 * part / whole : 0.0; };
    int count = int(files.size());
    std::printf("\n%d files labelled (%d more with no clear tune, left out)\n", count, unclear);
    std::printf(
        "the weights shipped, on this set (fitted to it, so no result): %d (%.1f %%), "
        "with names removed %d (%.1f %%)\n",
        hits, percent(hits, count), hitsUnnamed, percent(hitsUnnamed, count));

    std::printf("\n%-42s", "weights");
    for (const char* name : TermNames)
        std::printf(" %6.6s", name);
    std::printf("  hits on the files fitted to\n");
    printWeights("  shipped", formats::melodyWeights());
    std::printf("\n");
    std::vector<const File*> every;
    for (const File& f : files)
        every.push_back(&f);
    Vector fitted = fit(every);
    printWeights("  fitted on every source (what is shipped)", fitted);
    std::printf("  %d of its %zu files twice\n", hitCount(every, fitted), every.size());

    std::set<std::string> sources;
    for (const File& f : files)
        sources.insert(f.source);
    std::map<std::string, std::array<int, 3>> bySource;  // files, hits, hits with names removed
    std::string misses;
    double logChance = 0;  // of the labelled parts held out, by default and with names removed
    for (const std::string& out : sources) {
        std::vector<const File*> training;
        for (const File& f : files)
            if (f.source != out)
                training.push_back(&f);
        Vector w = fit(training);
        printWeights("  fitted without " + out, w);
        std::printf("  %d of its %zu files twice\n", hitCount(training, w), training.size());
        std::array<int, 3>& tally = bySource[out];
        for (const File& f : files)
            if (f.source == out) {
                bool named = hit(f.parts, w), unnamed = hit(f.partsUnnamed, w);
                logChance += std::log(chance(f.parts, w)) + std::log(chance(f.partsUnnamed, w));
                ++tally[0];
                tally[1] += named;
                tally[2] += unnamed;
                if (!named || !unnamed)
                    misses += " " + f.name + " (took " + taken(named ? f.partsUnnamed : f.parts, w)->where +
                              (named     ? " without names)"
                               : unnamed ? " with names)"
                                         : ")");
            }
    }
    std::printf("\nheld out a source at a time (fitted on the others, tried on it):\n");
    std::printf("  %-26s %5s  %-14s %s\n", "source", "files", "by default", "names removed");
    std::array<int, 3> all{};
    for (const auto& [source, tally] : bySource) {
        std::printf("  %-26s %5d  %3d %6.1f %%   %3d %6.1f %%\n", source.c_str(), tally[0], tally[1],
                    percent(tally[1], tally[0]), tally[2], percent(tally[2], tally[0]));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] += tally[i];
    }
    std::printf("  %-26s %5d  %3d %6.1f %%   %3d %6.1f %%\n", "all", all[0], all[1], percent(all[1], all[0]), all[2],
                percent(all[2], all[0]));
    std::printf("missed when held out:%s\n", misses.c_str());
    std::printf("the labelled parts' chance held out, the geometric mean by default and with names removed: %.3f\n",
                std::exp(logChance / (2.0 * all[0])));
    return 0;
}
