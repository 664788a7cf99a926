// How much a part of a MIDI file sounds like the tune: a score over what a
// listener hears in it, for choosing the part a musician would call the melody.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace formats {

// What one part does, from the highest key of each onset in time order.
struct MelodyTraits {
    int onsets = 0;             // moments at which the part strikes a key
    double meanKey = 0;         // of the highest keys struck
    double steps = 0;           // of the moves to another key, the share of 1 or 2 keys
    double leaps = 0;           // of the moves to another key, the share of 5 keys or more
    double pitchVariety = 0;    // distinct pitch classes, 0 to 1 (7 or more count as 1)
    double patternVariety = 0;  // distinct runs of four moves among all runs, 0 to 1
    double evenness = 0;        // the share of the times between onsets that equal the commonest one
    double sounding = 0;        // share of the piece's time with a key of the part held
    double chords = 0;          // share of the part's sounding time with two or more keys held
    bool named = false;         // its track's name says melody, solo, lead, vocal, voice, right or tune
};

// Takes a part's keys as they are struck, in time order, and sums up its
// traits as it goes: what it holds does not grow with the notes (at most
// MaxKept distinct runs and distinct times between onsets are kept; more
// count as distinct ones).
class MelodyCounter {
public:
    static constexpr size_t MaxKept = 4096;

    // A key struck; keys struck at one millisecond are one onset, of the highest.
    void strike(int64_t ms, int key);

    // The traits so far; sounding, chords and named are the caller's to fill in.
    MelodyTraits traits() const;

private:
    struct Onset {
        int64_t ms;
        int key;
    };
    bool pending = false;  // an onset not yet counted, as keys may still join it
    Onset last{}, previous{};
    int onsets = 0;
    double keySum = 0;
    std::bitset<12> classes;
    long moves = 0, repeats = 0, steps = 0, leaps = 0;
    std::map<int64_t, int> gaps;  // times between onsets, to the nearest EvenMs, and how often
    long gapsUnkept = 0;
    uint32_t recentMoves = 0;  // the last four, a byte each
    long runs = 0, runsUnkept = 0;
    std::set<uint32_t> patterns;

    void count(const Onset& onset);
};

// Whether a track's name says it holds the tune: a word of it starts with
// melody, solo, lead, vocal, voice, right or tune.
bool melodyName(const std::string& name);

// The terms the score weighs, in this order: evenness, height (the mean key
// from middle C, two octaves counting fully), sounding (against the part
// sounding longest, which sounds for mostSounding of the piece), chords whose
// top voice does not move by steps, chords, leaps, pitch variety, pattern
// variety, named.
using MelodyTerms = std::array<double, 9>;
MelodyTerms melodyTerms(const MelodyTraits& traits, double mostSounding);

// The weights the score gives the terms, fitted by bench/melody_choice.
const MelodyTerms& melodyWeights();

// The sum of the terms, each times its weight.
double weighed(const MelodyTerms& terms, const MelodyTerms& weights);

// The part's score as the tune: its terms weighed by melodyWeights; higher
// is more like a melody.
double melodyScore(const MelodyTraits& traits, double mostSounding);

}  // namespace formats
