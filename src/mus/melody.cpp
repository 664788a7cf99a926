#include "mus/melody.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>

namespace mus {

namespace {

// A melody's track is often named so; a name's word that starts with one of these counts.
constexpr const char* MelodyWords[] = {"melody", "solo", "lead", "vocal", "voice", "right", "tune"};
constexpr int64_t EvenMs = 10;       // times between onsets this close count as one
constexpr int LeastLeap = 5;         // keys: a fourth or more
constexpr int PatternMoves = 4;      // the length of a run of moves compared for repetition
constexpr int ManyPitchClasses = 7;  // a scale's worth
// A short part has few runs, all of them distinct: its share of distinct runs
// starts from that of a typical part, as if it had this many runs more.
constexpr double TypicalPatternVariety = 0.3, PatternPrior = 20;
// So with evenness: a part of two or three notes is even by chance.
constexpr double TypicalEvenness = 0.5, EvennessPrior = 4;

// The score's weights, fitted on the evaluation set of bench/melody_labels.tsv
// (bench/melody_choice measures them). What counts most: an even stream of
// onsets is an ostinato or an arpeggio, a tune has a rhythm of its own; a tune
// lies high and sounds through the piece; chords are its harmony only where
// their top voice still moves by steps; arpeggios leap.
constexpr double Evenness = -0.69, Height = 0.41, Sounding = 0.35, UnsteppedChords = -0.20, Chords = -0.05,
                 Leaps = -0.22, PitchVariety = 0.10, PatternVariety = 0.07, Named = 0.84;
constexpr double MiddleC = 60, KeysToFullHeight = 24;

}  // namespace

MelodyTraits melodyTraits(const std::vector<Onset>& onsets)
{
    MelodyTraits t;
    t.onsets = int(onsets.size());
    if (onsets.empty())
        return t;
    std::bitset<12> classes;
    std::vector<int> moves;
    std::map<int64_t, int> gaps;  // times between onsets, to the nearest EvenMs, and how often
    for (size_t i = 0; i < onsets.size(); ++i) {
        t.meanKey += onsets[i].key;
        classes.set(size_t(onsets[i].key % 12));
        if (i) {
            moves.push_back(onsets[i].key - onsets[i - 1].key);
            ++gaps[(onsets[i].ms - onsets[i - 1].ms + EvenMs / 2) / EvenMs];
        }
    }
    t.meanKey /= double(onsets.size());
    t.pitchVariety = std::min<double>(double(classes.count()) / ManyPitchClasses, 1);

    long repeats = std::count(moves.begin(), moves.end(), 0);
    if (long others = long(moves.size()) - repeats) {
        t.steps = double(std::count_if(moves.begin(), moves.end(), [](int m) { return m && std::abs(m) <= 2; })) /
                  double(others);
        t.leaps = double(std::count_if(moves.begin(), moves.end(), [](int m) { return std::abs(m) >= LeastLeap; })) /
                  double(others);
    }
    int commonest = 0;
    for (const auto& [gap, count] : gaps)
        commonest = std::max(commonest, count);
    t.evenness = (commonest + TypicalEvenness * EvennessPrior) / (double(moves.size()) + EvennessPrior);
    std::set<std::vector<int>> patterns;
    size_t runs = moves.size() >= PatternMoves ? moves.size() + 1 - PatternMoves : 0;
    for (size_t i = 0; i < runs; ++i)
        patterns.emplace(moves.begin() + long(i), moves.begin() + long(i + PatternMoves));
    t.patternVariety = (double(patterns.size()) + TypicalPatternVariety * PatternPrior) / (double(runs) + PatternPrior);
    return t;
}

bool melodyName(const std::string& name)
{
    std::string word;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            continue;
        }
        for (const char* melody : MelodyWords)
            if (word.rfind(melody, 0) == 0)
                return true;
        word.clear();
    }
    return false;
}

double melodyScore(const MelodyTraits& t, double mostSounding)
{
    double height = std::clamp((t.meanKey - MiddleC) / KeysToFullHeight, -1.0, 1.0);
    double sounding = mostSounding > 0 ? t.sounding / mostSounding : 0;
    return Evenness * t.evenness + Height * height + Sounding * sounding + UnsteppedChords * t.chords * (1 - t.steps) +
           Chords * t.chords + Leaps * t.leaps + PitchVariety * t.pitchVariety + PatternVariety * t.patternVariety +
           Named * t.named;
}

}  // namespace mus
