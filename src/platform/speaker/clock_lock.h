// The machine clock locked to an audio device's sample clock. A device's
// clock and the wall clock drift apart (by parts per million on sound cards,
// by a per cent on SDL's disk driver), so the machine clock is made to run at
// the pace the device takes samples: every change then sounds the same lead
// after its machine time for as long as the device plays, and no silence is
// cut to catch up. The rate is steered smoothly and within bounds by a
// second-order loop (a phase error term and its integral) on the device's
// reports; while no device plays the clock runs with the wall clock. Pure
// arithmetic; the caller serialises the calls.
#pragma once
#include <cstdint>

namespace speaker {

class ClockLock {
public:
    // How far the machine clock's rate may stray from the wall clock's, as a
    // fraction of it: room for devices a few per cent off.
    static constexpr double MaxRateOffset = 0.03;

    // The loop's natural angular frequency (critically damped): a device 1.5 %
    // off is followed within 2 ms from its start, and reports late by a
    // millisecond or two move the clock by a fraction of a millisecond.
    static constexpr double LoopRadPerS = 3.0;

    // A device this far from the machine clock has stalled or leapt rather than
    // drifted: the lock is anchored anew instead of being steered there.
    static constexpr int64_t ResyncUs = 100'000;

    // Nominal samples per second of the device's clock.
    explicit ClockLock(int sampleRateHz) : sampleRateHz(sampleRateHz) {}

    // A device starts at wall time wallUs and takes sample `sample` first; the
    // machine clock follows it from here on.
    void start(int64_t wallUs, int64_t sample);

    // From the device's callback: it takes sample `sample` at wall time wallUs.
    // True when the lock had to be anchored anew (see ResyncUs).
    bool took(int64_t wallUs, int64_t sample);

    // The device is gone: the clock runs on with the wall clock.
    void stop(int64_t wallUs);

    // Machine time at wall time wallUs; never less than an earlier answer.
    int64_t machineAt(int64_t wallUs) const;

    // The first wall time at which the machine clock reads at least machineUs,
    // at the present rate.
    int64_t wallAt(int64_t machineUs) const;

    // The device takes sample anchorSample() at machine time anchorUs(), and
    // sample n at anchorUs() + (n - anchorSample()) / rate, while locked.
    int64_t anchorUs() const { return lockUs; }
    int64_t anchorSample() const { return lockSample; }

    // Machine microseconds per wall microsecond.
    double rate() const { return clockRate; }

private:
    int sampleRateHz;
    // The machine clock: machineUs at wallUs, then at clockRate.
    int64_t wallUs = 0;
    int64_t machineUs = 0;
    double clockRate = 1.0;
    // The device's timeline, and the rate the loop's integral has learned
    // (kept for the next device).
    bool running = false;
    int64_t lockUs = 0;
    int64_t lockSample = 0;
    int64_t lastReportUs = 0;
    double learnedRate = 1.0;

    void rebase(int64_t atWallUs, double newRate);
};

}  // namespace speaker
