// What every presentation's run over the records shares.
#pragma once
#include <cstdint>

namespace music {

// The stop test before record `next` of `count`: the count is asked first, so
// a run that has played its last record never asks the keyboard; then a
// waiting key (or click) stops the run, and is left waiting.
bool runGoesOn(uint16_t next, uint16_t count);

}  // namespace music
