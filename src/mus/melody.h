// How much a part of a MIDI file sounds like the tune: a score over what a
// listener hears in it, for choosing the part a musician would call the melody.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mus {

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

// One onset of a part: when, and the highest key struck then.
struct Onset {
    int64_t ms;
    int key;
};

// The traits of a part from its onsets in time order; sounding, chords and
// named are the caller's to fill in.
MelodyTraits melodyTraits(const std::vector<Onset>& onsets);

// Whether a track's name says it holds the tune: a word of it starts with
// melody, solo, lead, vocal, voice, right or tune.
bool melodyName(const std::string& name);

// The part's score as the tune, among parts of which the one sounding
// longest sounds for mostSounding of the piece: higher is more like a melody.
double melodyScore(const MelodyTraits& traits, double mostSounding);

}  // namespace mus
