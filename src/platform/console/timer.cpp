#include "platform/console/console.h"
#include "platform/console/pump.h"
#include "platform/host/host.h"

namespace {

// Falling behind real time by more than this means the program was away from
// its waits (in a menu, say); smaller lags are the sleeps' own jitter and are
// absorbed by the absolute deadlines.
constexpr int64_t CatchUpUs = 20'000;

int64_t machineUs = 0;

}  // namespace

int64_t console::machineTimeUs()
{
    int64_t real = host::current().nowUs();
    if (real - machineUs > CatchUpUs)
        machineUs = real;
    return machineUs;
}

void delay(uint16_t milliseconds)
{
    machineUs = console::machineTimeUs() + int64_t{milliseconds} * 1000;
    if (milliseconds > 0)
        host::current().sleepUntil(machineUs);
    pumpHost();
}
