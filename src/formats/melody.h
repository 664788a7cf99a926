// How much a part of a MIDI file sounds like the tune: a score over what a
// listener hears in it, for choosing the part a musician would call the melody.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/pitch.h"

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
    double turns = 0;           // of the moves to another key after one, the share that turn back (contour)
    double repetition = 0;      // share of onsets repeating the key and time since the one a period before
    double meanLength = 0;      // ms a key is held, on average
    double perSecond = 0;       // onsets a second of the piece
    double chords = 0;          // share of the part's sounding time with two or more pitch classes held (polyphony)
    double echo = 0;            // share of its keys struck just after another part struck them (melodyEchoes)
    double riff = 0;            // share of onsets repeating the key struck a few beats before (BeatRepetition)
    double beatsApart = 0;      // quarter notes from onset to onset within its phrases, on average (BeatRepetition)
    bool named = false;         // its track's name says it is the tune (melodyNamed)
    // Against the other parts of the file (compareParts): sounding, perSecond
    // and meanLength as a share of the most of any part.
    double soundingShare = 0, busyShare = 0, lengthShare = 0;
};

// Takes a part's keys as they are struck, in time order, and sums up its
// traits as it goes: what it holds does not grow with the notes (at most
// MaxKept distinct runs and distinct times between onsets are kept; more
// count as distinct ones).
class MelodyCounter {
public:
    static constexpr size_t MaxKept = 4096;

    static constexpr int MaxPeriod = 16;  // onsets: the longest riff the repetition finds

    // A key struck; keys struck at one millisecond are one onset, of the highest.
    void strike(int64_t ms, int key);
    // A key let go (one struck before; others are no note).
    void release(int64_t ms, int key);

    // The traits so far; perSecond, sounding, chords, echo, riff, named and the shares
    // against the other parts are the caller's to fill in.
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
    int lastTurn = 0;  // the direction of the last move to another key
    long turnable = 0, turns = 0;
    std::array<uint32_t, MaxPeriod> recent{};  // the last onsets' move and time since the one before
    std::array<long, MaxPeriod> periodic{};    // onsets equal to the one 1 to MaxPeriod before
    std::array<int64_t, MidiKeys> struckAt{};  // 1 + the ms each key held was struck at; 0: not held
    double lengthSum = 0;
    long lengths = 0;

    void count(const Onset& onset);
};

// How much of a part repeats itself beat for beat: the share of its onsets
// whose highest key was struck at the same place one, two, three, four, six
// or eight quarter notes before, at the period that finds the most. A riff
// or an ostinato repeats so bar after bar; a tune seldom does for long. And
// its pace: how many quarter notes lie between its onsets. Keeps at most
// MaxKept onsets, those of the last eight quarters.
class BeatRepetition {
public:
    static constexpr size_t MaxKept = 512;

    // A key struck at `ms`, where a quarter note lasts `quarterMs`; keys
    // struck at one millisecond are one onset, of the highest.
    void strike(int64_t ms, int key, double quarterMs);
    double share() const;
    // Quarter notes from one onset to the next, on average, leaving out the
    // rests between phrases (longer than PhraseQuarters).
    double beatsApart() const;

    static constexpr double PhraseQuarters = 4;

private:
    static constexpr std::array<int, 6> Periods = {1, 2, 3, 4, 6, 8};  // quarter notes
    struct Onset {
        int64_t ms = -1;
        int key = -1;
        double quarterMs = 0;
    };
    Onset pending;
    std::vector<Onset> kept;  // a ring of the latest: onset number n at n % MaxKept
    long first = 0;           // the number of the oldest kept, counting every onset
    long keptCount = 0;       // how many are kept
    long onsets = 0;
    std::array<long, Periods.size()> repeats{};
    double quarters = 0;  // from onset to onset within phrases
    long gaps = 0;
    std::array<long, Periods.size()> places{};  // per period, where among the kept the last search began

    void count(const Onset& onset);
};

// Whether a track's name says it holds the tune: a word of it starts with
// melody, solo, lead, vocal, voice, right or tune.
bool melodyName(const std::string& name);

// Whether a track's name says it holds the tune and may be believed: it says
// so (melodyName), it is not a General MIDI program's name ("Voice Oohs",
// "Lead 2 (sawtooth)") nor shares its melody word with the name of its own
// program (0 to 127, -1 for none), and the part is mostly one line.
bool melodyNamed(const std::string& name, int program, double chords);

// General MIDI's name of a program, 0 to 127.
const char* programName(int program);

// Fills in each part's shares against the others of the file.
void compareParts(const std::vector<MelodyTraits*>& parts);

// Where parts' onsets fall, each in a sketch of fixed size, so that a part
// copying another a little later (an echo) is found in a second reading of
// the notes: linear in the notes times the parts, each sketch of fixed size.
class MelodyEchoes {
public:
    static constexpr int64_t StepMs = 20, LeastMs = 60, MostMs = 1000;  // the delays tried

    explicit MelodyEchoes(size_t parts);
    // The first reading: part `part` strikes `key` at `ms`, each part's in time order.
    void sketch(size_t part, int64_t ms, int key);
    // The second reading, the same strikes again.
    void compare(size_t part, int64_t ms, int key);
    // The share of the part's onsets whose highest key copies that of
    // another part's onset, one delay for all, at the most of any part and delay.
    double echo(size_t part);

private:
    static constexpr size_t Bits = size_t(1) << 16;
    static constexpr int Delays = int((MostMs - LeastMs) / StepMs) + 1;
    struct Onset {
        int64_t ms = -1;
        int key = -1;
    };
    std::vector<std::bitset<Bits>> sketches;
    std::vector<Onset> pending;  // each part's onset that keys may still join
    bool comparing = false;
    std::vector<long> onsets;
    std::vector<std::vector<long>> copies;  // per part, per other part and delay

    static size_t bit(int64_t slot, int key);
    // Counts the part's pending onset if the strike is of a later one, then holds the strike.
    void strike(size_t part, int64_t ms, int key);
    void count(size_t part, const Onset& onset);
};

// The terms the score weighs, in this order: evenness, height (the mean key
// from middle C in two octaves, at most three), sounding (against the part
// sounding longest), chords whose top voice does not move by steps, chords,
// leaps, pitch variety, pattern variety, named, turns, repetition, busy
// (against the busiest part), length (against the longest held), echo, riff,
// the height's square.
using MelodyTerms = std::array<double, 18>;
MelodyTerms melodyTerms(const MelodyTraits& traits);

// The weights the score gives the terms, fitted by bench/melody_choice.
const MelodyTerms& melodyWeights();

// The sum of the terms, each times its weight.
double weighed(const MelodyTerms& terms, const MelodyTerms& weights);

// The part's score as the tune: its terms weighed by melodyWeights; higher
// is more like a melody.
double melodyScore(const MelodyTraits& traits);

}  // namespace formats
