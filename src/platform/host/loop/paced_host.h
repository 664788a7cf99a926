// The present-and-sleep loop every host with a picture to keep up shares: while
// the program sleeps to a deadline or waits for input, the host takes the
// outside's events, feeds its sound, and presents frames as they fall due,
// each only when it will be done before the deadline. A host fills in how it
// does each of these.
#pragma once
#include <cstdint>
#include <deque>
#include <utility>

#include "platform/host/host.h"

namespace host::loop {

class PacedHost : public Host {
public:
    // Sleeps to the absolute deadline `us`; a request to quit ends the sleep
    // at once, so that a long tone does not hold it up.
    void sleepUntil(int64_t us) override;

    // Blocks until input may have arrived, waking only for what falls due.
    void waitForInput() override;

protected:
    // The last stretch before a deadline shorter than this is slept with
    // sleepPrecisely instead of an event wait, which may wake late.
    explicit PacedHost(int64_t preciseStretchUs) : preciseStretchUs(preciseStretchUs) {}

    // Takes what the outside sent (keys, the pointer, files, quit).
    virtual void takeEvents() = 0;

    // The oldest of what the host queued from the outside's events, taking
    // them first when there is none.
    template <class T>
    bool takeQueued(std::deque<T>& queue, T& item)
    {
        if (queue.empty())
            takeEvents();
        if (queue.empty())
            return false;
        item = std::move(queue.front());
        queue.pop_front();
        return true;
    }

    // Something is there for the program to take.
    virtual bool inputWaiting() = 0;

    // The host's picture: as its frame pacer says.
    virtual void presentIfDue(int64_t nowUs) = 0;
    virtual int64_t nextFrameUs(int64_t nowUs) = 0;
    virtual int64_t frameCostUs() = 0;

    // Keeps the sound going, knowing that the machine changes the speaker
    // only once it is awake, at quietUntilUs at the earliest; returns when it
    // next needs doing (INT64_MAX for never, as for a device that pulls).
    virtual int64_t feedSound(int64_t, int64_t) { return INT64_MAX; }

    // What the host does while the program waits for input; returns when it
    // next has something to do (INT64_MAX for never).
    virtual int64_t whileIdle(int64_t) { return INT64_MAX; }

    // Blocks until the outside sends something or machine time `us` (INT64_MAX: for ever).
    virtual void waitEventUntil(int64_t us) = 0;

    // Sleeps until machine time `us`, as exactly as the host can.
    virtual void sleepPrecisely(int64_t us) { waitEventUntil(us); }

private:
    int64_t preciseStretchUs;
};

}  // namespace host::loop
