// Counter 2 of the PC's timer chip in mode 3 (square wave), gated onto the
// speaker: it turns timestamped speaker changes into the output's level edges,
// all in whole ticks of the 1193182 Hz timer clock. Unlike the chip, which
// loads a new count only when the half-cycle in progress ends, a retune takes
// effect at its own tick, so a pitch change is never late by up to half a
// period of a low tone.
#pragma once
#include <cstdint>
#include <deque>

namespace speaker {

inline constexpr int64_t TimerHz = 1193182;

class TimerCounter {
public:
    // One change of the output: from tick `tick` on it is `level` (+1 or -1 while
    // sounding, 0 when silent).
    struct Edge {
        int64_t tick;
        int level;
    };

    // The speaker changes at `tick`: a square wave of period `divisor` ticks, or
    // silence for 0. Changes come in time order; one stamped before what has
    // already been reported takes effect at the first tick not yet reported.
    void change(int64_t tick, uint32_t divisor);

    // The next edge before tick `limit`, if any. Once it returns false, every
    // tick before `limit` has been reported.
    bool next(int64_t limit, Edge& edge);

    // Silent, with no change still to come.
    bool idle() const { return level == 0 && pending.empty(); }

private:
    struct Change {
        int64_t tick;
        uint32_t divisor;
    };

    std::deque<Change> pending;
    int64_t reported = 0;  // every tick before this one has been reported
    uint32_t divisor = 0;  // the count sounding
    int level = 0;
    int64_t nextFlip = 0;  // while sounding: where the half-cycle in progress ends

    void apply(const Change& c, Edge& edge, bool& emitted);
};

}  // namespace speaker
