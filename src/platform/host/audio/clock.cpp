#include "platform/host/audio/clock.h"

#include <time.h>

#include <cerrno>

namespace host::audio {

int64_t monotonicUs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// An absolute deadline survives a signal: the sleep is simply resumed.
void sleepUntilUs(int64_t us)
{
    timespec ts{time_t(us / 1'000'000), long(us % 1'000'000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace host::audio
