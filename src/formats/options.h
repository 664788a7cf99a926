// What the command lines ask of an import, whatever its format.
#pragma once
#include <string>
#include <vector>

namespace formats {

// A MIDI file's channels, from 1.
inline constexpr int Channels = 16;

struct ImportOptions {
    // The part taken, counted from 1 (channels 1 to 16); none asked for: the
    // one most like a melody. More than one of either only with skyline.
    std::vector<int> tracks{}, channels{};
    bool skyline = false;      // the highest key sounding in all the parts asked for (all but the drums)
    int tune = 0;              // of a file of several tunes, the one of this reference number; 0: the first
    bool keepGrace = false;    // play grace notes, which are left out otherwise
    bool keepSilence = false;  // keep the silence before the first note, which is dropped otherwise
};

// What is wrong with the options taken together, in the words of a command
// line; empty when nothing is.
std::string conflict(const ImportOptions& options);

}  // namespace formats
