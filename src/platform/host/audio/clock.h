// The real host's time: the monotonic clock, and sleeping to an absolute
// deadline on it, so that no oversleep adds up over many waits.
#pragma once
#include <cstdint>

namespace host::audio {

// Microseconds of the monotonic clock.
int64_t monotonicUs();

// Sleeps until the monotonic clock reads `us` (at once when it is past).
void sleepUntilUs(int64_t us);

}  // namespace host::audio
