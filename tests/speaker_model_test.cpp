// The timer counter model: where the square wave's edges fall in timer ticks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/speaker/timer_counter.h"

using speaker::TimerCounter;

namespace {

// A divisor of 0 turns the tone off.
struct Change {
    int64_t tick;
    uint32_t divisor;
};

// The level is 1 in the high half, -1 in the low half and 0 for silence. This copy of the timer's
// edge can be compared and printed by the test framework.
struct Edge {
    int64_t tick;
    int level;
    bool operator==(const Edge&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Edge& e) { return os << "{" << e.tick << ", " << e.level << "}"; }

// Drains the timer up to but not including the limit: with divisor 10 started at tick 100, a limit
// of 131 still yields the edge at 130. What has been drained counts as reported, so a later call
// carries on from there.
std::vector<Edge> edgesBefore(TimerCounter& timer, int64_t limit)
{
    std::vector<Edge> edges;
    TimerCounter::Edge e;
    while (timer.next(limit, e))
        edges.push_back({e.tick, e.level});
    return edges;
}

struct Case {
    const char* name;
    std::vector<Change> changes;
    int64_t limit;
    std::vector<Edge> edges;
};

// clang-format off
const Case cases[] = {
    {"even divisor: equal halves from the start tick",
     {{100, 10}}, 131,
     {{100, 1}, {105, -1}, {110, 1}, {115, -1}, {120, 1}, {125, -1}, {130, 1}}},
    {"odd divisor: the high half has the extra tick",
     {{0, 7}}, 22,
     {{0, 1}, {4, -1}, {7, 1}, {11, -1}, {14, 1}, {18, -1}, {21, 1}}},
    {"retune mid-half: the level stays, the 7 of 10 ticks left become 3 of 4, then odd halves",
     {{0, 20}, {23, 7}}, 40,
     {{0, 1}, {10, -1}, {20, 1}, {26, -1}, {29, 1}, {33, -1}, {36, 1}}},
    {"retune near a half's end leaves at least one tick",
     {{0, 10}, {14, 3}}, 22,
     {{0, 1}, {5, -1}, {10, 1}, {15, -1}, {16, 1}, {18, -1}, {19, 1}, {21, -1}}},
    {"retune on a half-cycle's end shapes the next half already",
     {{0, 10}, {10, 4}}, 20,
     {{0, 1}, {5, -1}, {10, 1}, {12, -1}, {14, 1}, {16, -1}, {18, 1}}},
    {"off silences at once and for good",
     {{0, 10}, {13, 0}}, 100,
     {{0, 1}, {5, -1}, {10, 1}, {13, 0}}},
    {"off on a flip gives one edge to silence",
     {{0, 10}, {10, 0}}, 100,
     {{0, 1}, {5, -1}, {10, 0}}},
    {"off while silent changes nothing; a restart begins a high half",
     {{0, 0}, {0, 10}, {7, 0}, {30, 10}}, 41,
     {{0, 1}, {5, -1}, {7, 0}, {30, 1}, {35, -1}, {40, 1}}},
    {"a change stamped before the one queued takes effect with it",
     {{0, 10}, {20, 0}, {15, 6}}, 40,
     {{0, 1}, {5, -1}, {10, 1}, {15, -1}, {20, 0}, {20, 1}, {23, -1}, {26, 1}, {29, -1}, {32, 1}, {35, -1}, {38, 1}}},
};
// clang-format on

}  // namespace

// The changes are queued before the first edge is read, so the timer must hold each one until its
// tick. A new timer per case keeps the wave's phase from carrying over.
TEST(TimerCounter, EdgesOfChanges)
{
    for (const Case& c : cases) {
        TimerCounter timer;
        for (const Change& ch : c.changes)
            timer.change(ch.tick, ch.divisor);
        EXPECT_EQ(edgesBefore(timer, c.limit), c.edges) << c.name;
    }
}

// A change stamped before what has been reported sounds at the first tick not
// yet reported; one in the future waits for its tick.
TEST(TimerCounter, LateAndEarlyChanges)
{
    TimerCounter timer;
    // Nothing sounds yet, but this read moves the reported time on to tick 50, which makes the
    // change stamped 20 a late one.
    EXPECT_TRUE(edgesBefore(timer, 50).empty());
    timer.change(20, 10);
    timer.change(200, 0);
    // Halves of 5 ticks put the next flip at 60, beyond the limit of 58.
    EXPECT_EQ(edgesBefore(timer, 58), (std::vector<Edge>{{50, 1}, {55, -1}}));
    EXPECT_FALSE(timer.idle());
    // The flips run from 60 to 195 in steps of 5, which makes 28.
    EXPECT_EQ(edgesBefore(timer, 199).size(), 28u);
    // A rise was also due at 200; the change to silence replaces it, leaving one edge.
    EXPECT_EQ(edgesBefore(timer, 1000), (std::vector<Edge>{{200, 0}}));
    EXPECT_TRUE(timer.idle());
}
