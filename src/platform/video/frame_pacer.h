// When a host presents frames: only when the picture changed, at most 60 times
// a second (or as often as the host's display affords), with an estimate of what a frame costs so that a host can keep
// a frame from running past a deadline.
#pragma once
#include <algorithm>
#include <cstdint>

namespace video {

class FramePacer {
public:
    explicit FramePacer(int64_t intervalUs = 1'000'000 / 60) : intervalUs(intervalUs) {}

    // A frame may be presented at nowUs.
    bool due(int64_t nowUs) const { return nowUs >= lastFrameUs + intervalUs; }

    // When the next frame is to be presented: as soon as the interval allows
    // while one is pending, else when the picture next changes by itself
    // (nextChangeUs, INT64_MAX for never).
    int64_t nextFrameUs(int64_t nowUs, bool pending, int64_t nextChangeUs) const
    {
        int64_t frameDue = lastFrameUs + intervalUs;
        if (pending)
            return std::max(frameDue, nowUs);
        if (nextChangeUs != INT64_MAX)
            return std::max(frameDue, nextChangeUs);
        return INT64_MAX;
    }

    // A frame started at startUs was on the display at endUs. A dear frame
    // counts at once, a cheap one only little by little, so the estimate errs
    // on the high side.
    void presented(int64_t startUs, int64_t endUs)
    {
        lastFrameUs = startUs;
        frameCost = std::max(endUs - startUs, frameCost - frameCost / 8);
    }

    // What presenting a frame is expected to take, judged by the recent ones.
    int64_t frameCostUs() const { return frameCost; }

private:
    int64_t intervalUs;
    int64_t lastFrameUs = INT64_MIN / 2;
    int64_t frameCost = 0;
};

}  // namespace video
