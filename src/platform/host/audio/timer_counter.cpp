#include "platform/host/audio/timer_counter.h"

#include <algorithm>

namespace host::audio {

namespace {

// Mode 3 splits an odd count unevenly: the high half gets the extra tick.
int64_t halfCycle(uint32_t divisor, int level)
{
    return level > 0 ? (divisor + 1) / 2 : divisor / 2;
}

}  // namespace

void TimerCounter::change(int64_t tick, uint32_t newDivisor)
{
    tick = std::max(tick, reported);
    if (!pending.empty())
        tick = std::max(tick, pending.back().tick);
    pending.push_back({tick, newDivisor});
}

// A change that lands on the end of a half-cycle is applied first, so a retune
// there already shapes the next half and an off leaves no stray flip.
bool TimerCounter::next(int64_t limit, Edge& edge)
{
    for (;;) {
        bool changeDue = !pending.empty() && pending.front().tick < limit;
        bool flipDue = level != 0 && nextFlip < limit;
        if (changeDue && (!flipDue || pending.front().tick <= nextFlip)) {
            Change c = pending.front();
            pending.pop_front();
            reported = c.tick;
            bool emitted = false;
            apply(c, edge, emitted);
            if (emitted)
                return true;
            continue;
        }
        if (flipDue) {
            level = -level;
            edge = {nextFlip, level};
            reported = nextFlip;
            nextFlip += halfCycle(divisor, level);
            return true;
        }
        reported = std::max(reported, limit);
        return false;
    }
}

// Off silences at once. A start begins a high half-cycle there; a retune while
// sounding lets the half-cycle in progress run out, then loads the new count,
// so the phase runs on without a click.
void TimerCounter::apply(const Change& c, Edge& edge, bool& emitted)
{
    if (c.divisor == 0) {
        divisor = 0;
        if (level != 0) {
            level = 0;
            edge = {c.tick, 0};
            emitted = true;
        }
        return;
    }
    divisor = c.divisor;
    if (level == 0) {
        level = 1;
        nextFlip = c.tick + halfCycle(divisor, level);
        edge = {c.tick, level};
        emitted = true;
    }
}

}  // namespace host::audio
