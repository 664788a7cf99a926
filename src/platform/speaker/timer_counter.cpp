#include "platform/speaker/timer_counter.h"

#include <algorithm>

namespace speaker {

namespace {

// Mode 3 splits an odd count unevenly: the high half gets the extra tick.
int64_t halfCycle(uint32_t divisor, int level) { return level > 0 ? (divisor + 1) / 2 : divisor / 2; }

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

// Off silences at once. A start begins a high half-cycle there. A retune
// while sounding keeps the level and rescales what is left of the half-cycle
// in progress to the new length (the same fraction, rounded to a whole tick,
// at least one), so the phase runs on without a click; a retune on the
// half-cycle's end just shapes the next half.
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
    if (level == 0) {
        divisor = c.divisor;
        level = 1;
        nextFlip = c.tick + halfCycle(divisor, level);
        edge = {c.tick, level};
        emitted = true;
        return;
    }
    int64_t left = nextFlip - c.tick;
    if (left > 0) {
        // The whole half is at least what is left of it (a count of 1 has an
        // empty low half, which a rescale still gives one tick).
        int64_t oldHalf = std::max(halfCycle(divisor, level), left);
        int64_t newHalf = halfCycle(c.divisor, level);
        nextFlip = c.tick + std::max<int64_t>(1, (2 * left * newHalf + oldHalf) / (2 * oldHalf));
    }
    divisor = c.divisor;
}

}  // namespace speaker
