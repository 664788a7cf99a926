// One ABC tune read from its lines: its header's fields, then its body of
// voices, each as written (formats/abc_play.h plays them).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/abc_play.h"

namespace formats::abc {

struct Voice {
    std::string id;    // what V: calls it; empty for a tune without V:
    std::string name;  // its name= or nm=, if it has one
    int channel = 1;   // 1 to 16, from %%MIDI channel: 10 for drums
    std::vector<Written> written;
};

struct Tune {
    std::string title;          // the first T:
    uint32_t usPerQuarter = 0;  // the header's tempo; 0: none given
    std::string partOrder;      // the header's P: written out; empty: the parts as they stand
    std::vector<Voice> voices;  // in the order they first appear
};

// The tune whose text runs from its X: line to its end, with the directives
// of the file's header (the text before its first tune) that abc2midi reads
// for every tune: %%MIDI ratio, gracedivider, transpose and channel. Throws
// Fault at the place of a fault in the text, and Failure when more than
// mostNotes notes are written (a rest or a bar counting a quarter of one).
Tune readTune(std::string_view fileHeader, std::string_view text, bool keepGrace, size_t mostNotes);

// Whether a line is a field: a field's letter and ':'.
bool isField(std::string_view line);

// A line's first T: value (header or body) without its comment, trimmed.
std::string_view fieldValue(std::string_view line);

}  // namespace formats::abc
