#include <cstdio>

#include "platform/console/console.h"
#include "platform/host/host.h"

namespace {

// Timer counter 2 runs at 1193182 Hz; the runtime divides 1193181 by the
// frequency for its count.
constexpr uint32_t DividendHz = 1193181;

// The BIOS bell: 896 Hz for 31/64 of a second.
constexpr uint16_t BellFrequencyHz = 896;
constexpr uint16_t BellMs = 484;

}  // namespace

void sound(uint16_t frequency)
{
    if (frequency < LowestFrequencyHz)
        return;
    host::current().speaker(console::machineTimeUs(), console::timerCount(frequency));
}

uint32_t console::timerCount(uint16_t frequency) { return DividendHz / frequency; }

void nosound() { host::current().speaker(console::machineTimeUs(), 0); }

void console::bell()
{
    std::fputc(7, stdout);
    std::fflush(stdout);
    sound(BellFrequencyHz);
    delay(BellMs);
    nosound();
}
