#include "platform/host/loop/paced_host.h"

#include <algorithm>

namespace host::loop {

namespace {

// What a frame may take beyond its expected cost and still end before a deadline.
constexpr int64_t FrameMarginUs = 500;

}  // namespace

// A frame that would not be done before the deadline waits for the next sleep.
void PacedHost::sleepUntil(int64_t us)
{
    for (;;) {
        takeEvents();
        if (quitRequested())
            return;
        int64_t now = nowUs();
        int64_t sound = feedSound(now, us);
        int64_t lastStart = us - frameCostUs() - FrameMarginUs;  // for a frame
        if (now <= lastStart)
            presentIfDue(now);
        now = nowUs();
        if (now >= us)
            return;
        int64_t frame = nextFrameUs(now);
        int64_t wake = std::min(frame <= lastStart ? frame : us, sound);
        if (wake - now > preciseStretchUs)
            waitEventUntil(wake - preciseStretchUs);
        else
            sleepPrecisely(wake);
    }
}

void PacedHost::waitForInput()
{
    for (;;) {
        takeEvents();
        if (inputWaiting() || quitRequested())
            return;
        int64_t now = nowUs();
        int64_t sound = feedSound(now, now);
        presentIfDue(now);
        int64_t idle = whileIdle(nowUs());
        now = nowUs();
        waitEventUntil(std::min({nextFrameUs(now), sound, idle}));
    }
}

}  // namespace host::loop
