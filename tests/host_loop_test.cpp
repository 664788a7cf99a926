// The present-and-sleep loop the hosts share, on a host whose clock is
// virtual: when frames are presented around a deadline, how the sleep ends,
// and what wakes a wait for input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/host/loop/paced_host.h"

namespace {

// A time that does not come. As the largest value it loses every std::min against a real time, so
// it needs no special case.
constexpr int64_t Never = INT64_MAX;

// A host whose every wait jumps its clock: an event wait ends early when the
// scripted input arrives first. A frame due is presented and costs its time.
class ScriptedHost : public host::loop::PacedHost {
public:
    // The argument is the length in microseconds of the precise stretch: event waits must stop
    // this long before a deadline, and a precise sleep covers the rest.
    ScriptedHost() : PacedHost(2'000) {}

    int64_t clock = 0;
    // All times are on the virtual clock, which starts at 0. Each due time is used once: the hook
    // that serves it sets it back to Never, so the loop cannot keep waking for it.
    int64_t frameDueUs = Never, frameCost = 0;
    int64_t inputAtUs = Never;
    int64_t soundDueUs = Never, idleDueUs = Never;
    bool quit = false;
    std::vector<int64_t> presented, eventWaits, preciseSleeps, quietUntil;

    bool startVideo() override { return true; }
    int64_t nowUs() override { return clock; }
    bool pollKey(host::Keystroke&) override { return false; }
    bool pollPointer(host::PointerEvent&) override { return false; }
    bool quitRequested() override { return quit; }
    bool pollDrop(std::string&) override { return false; }
    void setTitle(const std::string&) override {}
    void setFullscreen(bool) override {}
    void speaker(int64_t, uint32_t) override {}

private:
    void takeEvents() override {}
    bool inputWaiting() override { return clock >= inputAtUs; }
    void presentIfDue(int64_t nowUs) override
    {
        if (nowUs < frameDueUs)
            return;
        presented.push_back(nowUs);
        // Presenting takes virtual time, so a frame started too late would visibly push the clock
        // past the deadline.
        clock += frameCost;
        frameDueUs = Never;
    }
    int64_t nextFrameUs(int64_t) override { return frameDueUs; }
    int64_t frameCostUs() override { return frameCost; }
    int64_t feedSound(int64_t, int64_t quietUntilUs) override
    {
        // Recorded on each call, whether or not a sound is due, so that the tests can see how far
        // ahead the loop promises silence.
        quietUntil.push_back(quietUntilUs);
        if (clock >= soundDueUs)
            soundDueUs = Never;
        return soundDueUs;
    }
    int64_t whileIdle(int64_t) override
    {
        if (clock >= idleDueUs)
            idleDueUs = Never;
        return idleDueUs;
    }
    void waitEventUntil(int64_t us) override
    {
        eventWaits.push_back(us);
        // The wait ends at the requested time or at the input, whichever is earlier, and the outer
        // std::max keeps the clock from running backwards. With us at Never and input at 30'000,
        // the clock lands on 30'000.
        clock = std::max(clock, std::min(us, inputAtUs));
    }
    void sleepPrecisely(int64_t us) override
    {
        preciseSleeps.push_back(us);
        // Input does not shorten this wait, unlike an event wait.
        clock = std::max(clock, us);
    }
};

TEST(PacedHost, FramesInASleepEndBeforeItsDeadline)
{
    struct Case {
        const char* what;
        int64_t frameDueUs, frameCost;
        std::vector<int64_t> presented;
    };
    // With the deadline at 10'000, a frame may be shown only if it ends by 9'500. Due at 8'500 and
    // costing 1'000 it ends exactly there; one microsecond later it is dropped. The dear frame
    // would end at 9'600, so it is not shown although it is due at the very start.
    const Case cases[] = {
        {"nothing to show", Never, 0, {}},
        {"a frame due at once", 0, 1'000, {0}},
        {"a frame due early in the sleep", 3'000, 1'000, {3'000}},
        {"the last frame that ends with the margin to spare", 8'500, 1'000, {8'500}},
        {"a frame that would end too close to the deadline", 8'501, 1'000, {}},
        {"a dear frame due at once", 0, 9'600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost h;
        h.frameDueUs = c.frameDueUs;
        h.frameCost = c.frameCost;
        h.sleepUntil(10'000);
        EXPECT_EQ(h.presented, c.presented);
        EXPECT_EQ(h.clock, 10'000) << "the sleep ends at its deadline";
        ASSERT_FALSE(h.preciseSleeps.empty());
        // Only the last precise sleep is checked, because a frame due inside the final stretch,
        // such as the one at 8'500, needs a precise sleep of its own first.
        EXPECT_EQ(h.preciseSleeps.back(), 10'000) << "the last stretch is slept precisely";
        for (int64_t wait : h.eventWaits)
            EXPECT_LE(wait, 10'000 - 2'000) << "no event wait runs into the precise stretch";
    }
}

TEST(PacedHost, TheSoundIsFedUpToTheDeadlineAndWakesTheSleep)
{
    ScriptedHost h;
    h.soundDueUs = 5'000;
    h.sleepUntil(20'000);
    EXPECT_EQ(h.clock, 20'000);
    EXPECT_TRUE(std::all_of(h.quietUntil.begin(), h.quietUntil.end(), [](int64_t q) { return q == 20'000; }));
    // Both kinds of wait are joined because the test asks only that some wait aims at 5'000, not
    // which kind it is.
    std::vector<int64_t> wakes = h.eventWaits;
    wakes.insert(wakes.end(), h.preciseSleeps.begin(), h.preciseSleeps.end());
    EXPECT_NE(std::find(wakes.begin(), wakes.end(), 5'000), wakes.end()) << "the sound's time wakes the sleep";
}

TEST(PacedHost, ARequestToQuitEndsTheSleepAtOnce)
{
    ScriptedHost h;
    h.quit = true;
    // A frame is already due, so an empty list of presented frames shows that quitting is checked
    // before presenting.
    h.frameDueUs = 0;
    h.sleepUntil(1'000'000);
    EXPECT_EQ(h.clock, 0);
    EXPECT_TRUE(h.presented.empty());
}

TEST(PacedHost, AWaitForInputWakesForFramesSoundAndIdleWorkOnly)
{
    ScriptedHost h;
    h.frameDueUs = 5'000;
    h.soundDueUs = 7'000;
    h.idleDueUs = 9'000;
    h.inputAtUs = 30'000;
    h.waitForInput();
    EXPECT_EQ(h.clock, 30'000) << "the wait ends when the input arrives";
    EXPECT_EQ(h.presented, std::vector<int64_t>{5'000});
    // Each round waits for the nearest time left: the frame, then the sound, then the idle work.
    // After that nothing is due, so the last wait is open-ended and the input cuts it short. There
    // is no deadline, hence no precise sleep.
    EXPECT_EQ(h.eventWaits, (std::vector<int64_t>{5'000, 7'000, 9'000, Never}));
    EXPECT_TRUE(h.preciseSleeps.empty());
    // The promised silence ends at the current time of each round, whereas sleepUntil promises it
    // up to its deadline.
    EXPECT_EQ(h.quietUntil, (std::vector<int64_t>{0, 5'000, 7'000, 9'000}))
        << "the machine may change the speaker at once";
}

TEST(PacedHost, AWaitEndsAtOnceForInputOrQuitAlreadyThere)
{
    for (bool quit : {false, true}) {
        ScriptedHost h;
        h.quit = quit;
        // Only one of the two reasons holds in each pass, so each must end the wait by itself.
        h.inputAtUs = quit ? Never : 0;
        h.frameDueUs = 0;
        h.waitForInput();
        EXPECT_EQ(h.clock, 0);
        EXPECT_TRUE(h.presented.empty());
        EXPECT_TRUE(h.eventWaits.empty());
    }
}

}  // namespace
