#include "formats/melody.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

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
// And with the turns and the repetition, which a few notes show by chance.
constexpr double TypicalRiff = 0.4, RiffPrior = 8;
constexpr double TypicalTurns = 0.6, TurnsPrior = 4, TypicalRepetition = 0.35, RepetitionPrior = 8;

// The score's weights, fitted on every source of the evaluation set of
// bench/melody_labels.tsv by bench/melody_choice, which measures them on each
// source held out. What counts most: a tune sounds through the piece, and is
// named so where the name is believed; a figure repeated, beat for beat or
// move for move, or a line turning back at every move is an ostinato, a riff
// or an arpeggio, while a tune has a shape of its own; it lies high but not
// far above the rest, moves at a singer's pace, leaps little and uses many
// pitches.
constexpr MelodyTerms Weights = {0.14,  2.09,  2.38, -0.33, -0.29, -2.27, 0.70,  1.50,  1.56,
                                 -0.43, -2.91, 0.00, -0.29, -0.80, -2.83, -2.60, -0.90, -0.91};
// The height counts in two octaves from middle C, up to three octaves; its
// square lets a part lie too high or too low to be heard as the tune.
constexpr double MiddleCKey = MiddleC + MidiKeyOfC0, KeysToFullHeight = 24, MostHeight = 1.5;
// The pace counts in octaves of speed (log2 of the quarter notes from onset to
// onset, from a 32nd note on); its square lets a part move too fast (a
// tremolo, an arpeggio) or too slowly (held chords) to be heard as the tune.
constexpr double FastestPace = 0.125;
constexpr double MostlyChords = 0.5;  // of the sounding time: above this, a part is chords, not a line
constexpr double EchoPrior = 8;       // onsets: a short part's copies count as if it had this many more

// General MIDI's program names, which tracks are often named after.
constexpr const char* Programs[128] = {"Acoustic Grand Piano",
                                       "Bright Acoustic Piano",
                                       "Electric Grand Piano",
                                       "Honky-tonk Piano",
                                       "Electric Piano 1",
                                       "Electric Piano 2",
                                       "Harpsichord",
                                       "Clavi",
                                       "Celesta",
                                       "Glockenspiel",
                                       "Music Box",
                                       "Vibraphone",
                                       "Marimba",
                                       "Xylophone",
                                       "Tubular Bells",
                                       "Dulcimer",
                                       "Drawbar Organ",
                                       "Percussive Organ",
                                       "Rock Organ",
                                       "Church Organ",
                                       "Reed Organ",
                                       "Accordion",
                                       "Harmonica",
                                       "Tango Accordion",
                                       "Acoustic Guitar (nylon)",
                                       "Acoustic Guitar (steel)",
                                       "Electric Guitar (jazz)",
                                       "Electric Guitar (clean)",
                                       "Electric Guitar (muted)",
                                       "Overdriven Guitar",
                                       "Distortion Guitar",
                                       "Guitar harmonics",
                                       "Acoustic Bass",
                                       "Electric Bass (finger)",
                                       "Electric Bass (pick)",
                                       "Fretless Bass",
                                       "Slap Bass 1",
                                       "Slap Bass 2",
                                       "Synth Bass 1",
                                       "Synth Bass 2",
                                       "Violin",
                                       "Viola",
                                       "Cello",
                                       "Contrabass",
                                       "Tremolo Strings",
                                       "Pizzicato Strings",
                                       "Orchestral Harp",
                                       "Timpani",
                                       "String Ensemble 1",
                                       "String Ensemble 2",
                                       "SynthStrings 1",
                                       "SynthStrings 2",
                                       "Choir Aahs",
                                       "Voice Oohs",
                                       "Synth Voice",
                                       "Orchestra Hit",
                                       "Trumpet",
                                       "Trombone",
                                       "Tuba",
                                       "Muted Trumpet",
                                       "French Horn",
                                       "Brass Section",
                                       "SynthBrass 1",
                                       "SynthBrass 2",
                                       "Soprano Sax",
                                       "Alto Sax",
                                       "Tenor Sax",
                                       "Baritone Sax",
                                       "Oboe",
                                       "English Horn",
                                       "Bassoon",
                                       "Clarinet",
                                       "Piccolo",
                                       "Flute",
                                       "Recorder",
                                       "Pan Flute",
                                       "Blown Bottle",
                                       "Shakuhachi",
                                       "Whistle",
                                       "Ocarina",
                                       "Lead 1 (square)",
                                       "Lead 2 (sawtooth)",
                                       "Lead 3 (calliope)",
                                       "Lead 4 (chiff)",
                                       "Lead 5 (charang)",
                                       "Lead 6 (voice)",
                                       "Lead 7 (fifths)",
                                       "Lead 8 (bass + lead)",
                                       "Pad 1 (new age)",
                                       "Pad 2 (warm)",
                                       "Pad 3 (polysynth)",
                                       "Pad 4 (choir)",
                                       "Pad 5 (bowed)",
                                       "Pad 6 (metallic)",
                                       "Pad 7 (halo)",
                                       "Pad 8 (sweep)",
                                       "FX 1 (rain)",
                                       "FX 2 (soundtrack)",
                                       "FX 3 (crystal)",
                                       "FX 4 (atmosphere)",
                                       "FX 5 (brightness)",
                                       "FX 6 (goblins)",
                                       "FX 7 (echoes)",
                                       "FX 8 (sci-fi)",
                                       "Sitar",
                                       "Banjo",
                                       "Shamisen",
                                       "Koto",
                                       "Kalimba",
                                       "Bag pipe",
                                       "Fiddle",
                                       "Shanai",
                                       "Tinkle Bell",
                                       "Agogo",
                                       "Steel Drums",
                                       "Woodblock",
                                       "Taiko Drum",
                                       "Melodic Tom",
                                       "Synth Drum",
                                       "Reverse Cymbal",
                                       "Guitar Fret Noise",
                                       "Breath Noise",
                                       "Seashore",
                                       "Bird Tweet",
                                       "Telephone Ring",
                                       "Helicopter",
                                       "Applause",
                                       "Gunshot"};

// A name's words, lower case, letters and digits only.
std::vector<std::string> wordsOf(const std::string& name)
{
    std::vector<std::string> words{""};
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

bool isMelodyWord(const std::string& word)
{
    return std::any_of(std::begin(MelodyWords), std::end(MelodyWords),
                       [&](const char* melody) { return word.rfind(melody, 0) == 0; });
}

// Whether the name is a General MIDI program's, with or without what its brackets hold.
bool isProgramName(const std::string& name)
{
    std::vector<std::string> words = wordsOf(name);
    for (const char* program : Programs) {
        std::string whole(program);
        std::vector<std::string> all = wordsOf(whole), outside = wordsOf(whole.substr(0, whole.find('(')));
        if (words == all || words == outside)
            return true;
    }
    return false;
}

}  // namespace

void MelodyCounter::strike(int64_t ms, int key)
{
    if (key >= 0 && key < int(struckAt.size())) {
        if (struckAt[size_t(key)])
            release(ms, key);  // struck again while held: the first ends here
        struckAt[size_t(key)] = ms + 1;
    }
    if (pending && last.ms == ms) {
        last.key = std::max(last.key, key);
        return;
    }
    if (pending)
        count(last);
    last = {ms, key};
    pending = true;
}

void MelodyCounter::release(int64_t ms, int key)
{
    if (key < 0 || key >= int(struckAt.size()) || !struckAt[size_t(key)])
        return;
    lengthSum += double(ms - (struckAt[size_t(key)] - 1));
    ++lengths;
    struckAt[size_t(key)] = 0;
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
        if (move != 0) {
            int turn = move > 0 ? 1 : -1;
            turnable += lastTurn != 0;
            turns += lastTurn != 0 && turn != lastTurn;
            lastTurn = turn;
        }
        uint32_t shape = uint32_t(uint8_t(std::clamp(move, -127, 127) + 127)) << 24 | uint32_t(gap & 0xFFFFFF);
        for (size_t period = 0; period < recent.size(); ++period)
            periodic[period] += moves > long(period + 1) && recent[period] == shape;
        std::copy_backward(recent.begin(), recent.end() - 1, recent.end());
        recent[0] = shape;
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
    t.turns = (double(all.turns) + TypicalTurns * TurnsPrior) / (double(all.turnable) + TurnsPrior);
    t.repetition = (double(*std::max_element(all.periodic.begin(), all.periodic.end())) +
                    TypicalRepetition * RepetitionPrior) /
                   (double(all.moves) + RepetitionPrior);
    if (all.lengths)
        t.meanLength = all.lengthSum / double(all.lengths);
    return t;
}

void BeatRepetition::strike(int64_t ms, int key, double quarterMs)
{
    if (pending.ms == ms) {
        pending.key = std::max(pending.key, key);
        return;
    }
    if (pending.ms >= 0)
        count(pending);
    pending = {ms, key, quarterMs};
}

void BeatRepetition::count(const Onset& onset)
{
    ++onsets;
    if (kept.empty())
        kept.resize(MaxKept);
    long end = first + keptCount;
    auto at = [&](long i) -> const Onset& { return kept[size_t(i) % MaxKept]; };
    if (keptCount && double(onset.ms - at(end - 1).ms) <= PhraseQuarters * onset.quarterMs) {
        quarters += double(onset.ms - at(end - 1).ms) / onset.quarterMs;
        ++gaps;
    }

    // An onset a little off the beat still repeats, as a played riff does.
    double slack = std::max(double(EvenMs), onset.quarterMs / 8);
    auto msAt = [&](long i) { return double(at(i).ms); };
    for (size_t p = 0; p < Periods.size(); ++p) {
        double then = double(onset.ms) - Periods[p] * onset.quarterMs;
        // Each period's place moves on with the onsets, back only where the tempo slows.
        long& i = places[p];
        i = std::max(i, first);
        while (i > first && msAt(i - 1) >= then - slack)
            --i;
        while (i < end && msAt(i) < then - slack)
            ++i;
        bool again = false;
        for (long j = i; j < end && msAt(j) <= then + slack && !again; ++j)
            again = at(j).key == onset.key;
        repeats[p] += again;
    }
    // Forgets what lies beyond the longest period, so that the search stays short.
    double reach = Periods.back() * onset.quarterMs + slack;
    while (keptCount && (keptCount >= long(MaxKept) || double(onset.ms - at(first).ms) > reach)) {
        ++first;
        --keptCount;
    }
    kept[size_t(first + keptCount) % MaxKept] = onset;
    ++keptCount;
}

double BeatRepetition::share() const
{
    BeatRepetition all = *this;
    if (all.pending.ms >= 0)
        all.count(all.pending);
    return (double(*std::max_element(all.repeats.begin(), all.repeats.end())) + TypicalRiff * RiffPrior) /
           (double(all.onsets) + RiffPrior);
}

double BeatRepetition::beatsApart() const
{
    BeatRepetition all = *this;
    if (all.pending.ms >= 0)
        all.count(all.pending);
    return all.gaps ? all.quarters / double(all.gaps) : PhraseQuarters;
}

bool melodyName(const std::string& name)
{
    std::vector<std::string> words = wordsOf(name);
    return std::any_of(words.begin(), words.end(), isMelodyWord);
}

const char* programName(int program) { return program >= 0 && program < 128 ? Programs[program] : ""; }

bool melodyNamed(const std::string& name, int program, double chords)
{
    if (chords > MostlyChords || isProgramName(name))
        return false;
    std::vector<std::string> own = wordsOf(programName(program));
    for (const std::string& word : wordsOf(name))
        if (isMelodyWord(word) && std::find(own.begin(), own.end(), word) == own.end())
            return true;
    return false;
}

void compareParts(const std::vector<MelodyTraits*>& parts)
{
    double sounding = 0, busy = 0, length = 0;
    for (const MelodyTraits* t : parts) {
        sounding = std::max(sounding, t->sounding);
        busy = std::max(busy, t->perSecond);
        length = std::max(length, t->meanLength);
    }
    for (MelodyTraits* t : parts) {
        t->soundingShare = sounding > 0 ? t->sounding / sounding : 0;
        t->busyShare = busy > 0 ? t->perSecond / busy : 0;
        t->lengthShare = length > 0 ? t->meanLength / length : 0;
    }
}

MelodyEchoes::MelodyEchoes(size_t parts)
    : sketches(parts),
      pending(parts),
      onsets(parts),
      copies(parts, std::vector<long>(parts * size_t(Delays)))
{
}

size_t MelodyEchoes::bit(int64_t slot, int key)
{
    uint64_t h = (uint64_t(slot) * 12 + uint64_t(key % 12)) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 40) % Bits;
}

void MelodyEchoes::strike(size_t part, int64_t ms, int key)
{
    Onset& p = pending[part];
    if (p.ms == ms) {
        p.key = std::max(p.key, key);
        return;
    }
    if (p.ms >= 0)
        count(part, p);
    p = {ms, key};
}

void MelodyEchoes::count(size_t part, const Onset& onset)
{
    int64_t slot = onset.ms / StepMs;
    if (!comparing) {
        // Both slots nearest, so that a copy a few ms off still meets it.
        sketches[part].set(bit(slot, onset.key));
        sketches[part].set(bit(slot + 1, onset.key));
        return;
    }
    ++onsets[part];
    for (size_t other = 0; other < sketches.size(); ++other) {
        if (other == part)
            continue;
        for (int d = 0; d < Delays; ++d)
            copies[part][other * size_t(Delays) + size_t(d)] += sketches[other].test(
                bit(slot - (LeastMs / StepMs + d), onset.key));
    }
}

void MelodyEchoes::sketch(size_t part, int64_t ms, int key) { strike(part, ms, key); }

void MelodyEchoes::compare(size_t part, int64_t ms, int key)
{
    if (!comparing) {
        for (size_t p = 0; p < pending.size(); ++p)
            if (pending[p].ms >= 0)
                count(p, std::exchange(pending[p], {}));
        comparing = true;
    }
    strike(part, ms, key);
}

double MelodyEchoes::echo(size_t part)
{
    if (pending[part].ms >= 0)
        count(part, std::exchange(pending[part], {}));
    // A copy stands out at its delay; keys met by chance (a shared harmony,
    // a repeated bass note) come at every delay alike.
    double most = 0;
    for (size_t other = 0; other < sketches.size(); ++other) {
        auto first = copies[part].begin() + std::ptrdiff_t(other * size_t(Delays)), last = first + Delays;
        double mean = double(std::accumulate(first, last, 0L)) / Delays;
        most = std::max(most, double(*std::max_element(first, last)) - mean);
    }
    return most / (double(onsets[part]) + EchoPrior);
}

MelodyTerms melodyTerms(const MelodyTraits& t)
{
    double height = std::clamp((t.meanKey - MiddleCKey) / KeysToFullHeight, -MostHeight, MostHeight);
    double pace = std::log2(std::clamp(t.beatsApart, FastestPace, BeatRepetition::PhraseQuarters));
    return {t.evenness,
            height,
            t.soundingShare,
            t.chords * (1 - t.steps),
            t.chords,
            t.leaps,
            t.pitchVariety,
            t.patternVariety,
            double(t.named),
            t.turns,
            t.repetition,
            t.busyShare,
            t.lengthShare,
            t.echo,
            t.riff,
            height * height,
            pace,
            pace * pace};
}

double weighed(const MelodyTerms& terms, const MelodyTerms& weights)
{
    double sum = 0;
    for (size_t i = 0; i < terms.size(); ++i)
        sum += terms[i] * weights[i];
    return sum;
}

const MelodyTerms& melodyWeights() { return Weights; }

double melodyScore(const MelodyTraits& traits) { return weighed(melodyTerms(traits), Weights); }

}  // namespace formats
