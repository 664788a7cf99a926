// The line the viewer plays from the notes of the parts an import takes: their
// highest voice, made to sound as the part does rather than as its file holds
// it (legato overlaps, an exporter's gaps, ornaments, held chords under a tune).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "music/musiclib.h"

namespace formats {

// A note of one of the parts taken, from its start to its end.
struct PartNote {
    int64_t startMs;
    int64_t endMs;
    int key;
    int part;  // which of the parts taken
};

struct LineSettings {
    bool keepGrace = false;                       // keep ornaments, which are left out otherwise
    bool keepSilence = false;                     // keep the silence before the first note
    std::function<double(int64_t ms)> quarterMs;  // a quarter note's length at a moment
};

struct Line {
    std::vector<NOTEREC> records;  // empty when no note is one the speaker can sound
    int64_t droppedMs = 0;         // the silence before the first note that was left out
};

// The records of the highest voice of the notes, each tone and each silence
// starting at its time as far as mbeep's rules allow. Throws Failure.
Line lineOf(std::vector<PartNote> notes, const LineSettings& settings);

}  // namespace formats
