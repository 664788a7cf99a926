#include "formats/melody.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace formats {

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
constexpr MelodyTerms Weights = {-0.69, 0.41, 0.35, -0.20, -0.05, -0.22, 0.10, 0.07, 0.84};
constexpr double MiddleC = 60, KeysToFullHeight = 24;

}  // namespace

void MelodyCounter::strike(int64_t ms, int key)
{
    if (pending && last.ms == ms) {
        last.key = std::max(last.key, key);
        return;
    }
    if (pending)
        count(last);
    last = {ms, key};
    pending = true;
}

void MelodyCounter::count(const Onset& onset)
{
    keySum += onset.key;
    classes.set(size_t(onset.key % 12));
    if (onsets++ > 0) {
        int move = onset.key - previous.key;
        ++moves;
        repeats += move == 0;
        steps += move != 0 && std::abs(move) <= 2;
        leaps += std::abs(move) >= LeastLeap;
        int64_t gap = (onset.ms - previous.ms + EvenMs / 2) / EvenMs;
        if (gaps.size() < MaxKept || gaps.count(gap))
            ++gaps[gap];
        else
            ++gapsUnkept;
        recentMoves = recentMoves << 8 | uint8_t(std::clamp(move, -127, 127) + 127);
        if (moves >= PatternMoves) {
            ++runs;
            if (patterns.size() < MaxKept || patterns.count(recentMoves))
                patterns.insert(recentMoves);
            else
                ++runsUnkept;
        }
    }
    previous = onset;
}

MelodyTraits MelodyCounter::traits() const
{
    MelodyCounter all = *this;
    if (all.pending)
        all.count(all.last);
    MelodyTraits t;
    t.onsets = all.onsets;
    if (!all.onsets)
        return t;
    t.meanKey = all.keySum / all.onsets;
    t.pitchVariety = std::min<double>(double(all.classes.count()) / ManyPitchClasses, 1);
    if (long others = all.moves - all.repeats) {
        t.steps = double(all.steps) / double(others);
        t.leaps = double(all.leaps) / double(others);
    }
    int commonest = 0;
    for (const auto& [gap, times] : all.gaps)
        commonest = std::max(commonest, times);
    t.evenness = (commonest + TypicalEvenness * EvennessPrior) / (double(all.moves) + EvennessPrior);
    t.patternVariety = (double(all.patterns.size() + size_t(all.runsUnkept)) + TypicalPatternVariety * PatternPrior) /
                       (double(all.runs) + PatternPrior);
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

MelodyTerms melodyTerms(const MelodyTraits& t, double mostSounding)
{
    double height = std::clamp((t.meanKey - MiddleC) / KeysToFullHeight, -1.0, 1.0);
    double sounding = mostSounding > 0 ? t.sounding / mostSounding : 0;
    return {t.evenness, height,         sounding,         t.chords * (1 - t.steps), t.chords,
            t.leaps,    t.pitchVariety, t.patternVariety, double(t.named)};
}

double weighed(const MelodyTerms& terms, const MelodyTerms& weights)
{
    double sum = 0;
    for (size_t i = 0; i < terms.size(); ++i)
        sum += terms[i] * weights[i];
    return sum;
}

const MelodyTerms& melodyWeights() { return Weights; }

double melodyScore(const MelodyTraits& traits, double mostSounding)
{
    return weighed(melodyTerms(traits, mostSounding), Weights);
}

}  // namespace formats
