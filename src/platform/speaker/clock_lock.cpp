#include "platform/speaker/clock_lock.h"

#include <algorithm>
#include <cmath>

namespace speaker {

namespace {

constexpr double UsPerSecond = 1e6;

double bounded(double rate) { return std::clamp(rate, 1.0 - ClockLock::MaxRateOffset, 1.0 + ClockLock::MaxRateOffset); }

}  // namespace

// Between reports the clock is a straight line on from its last anchor, so it
// is continuous and only its rate ever changes.
int64_t ClockLock::machineAt(int64_t atWallUs) const
{
    return machineUs + std::llround(double(std::max(atWallUs, wallUs) - wallUs) * clockRate);
}

int64_t ClockLock::wallAt(int64_t atMachineUs) const
{
    return wallUs + int64_t(std::ceil(double(atMachineUs - machineUs) / clockRate));
}

void ClockLock::rebase(int64_t atWallUs, double newRate)
{
    machineUs = machineAt(atWallUs);
    wallUs = std::max(atWallUs, wallUs);
    clockRate = newRate;
}

// The device's timeline starts where the machine clock is; the rate learned
// from the last device is the first guess for this one.
void ClockLock::start(int64_t atWallUs, int64_t sample)
{
    rebase(atWallUs, learnedRate);
    running = true;
    lockUs = machineUs;
    lockSample = sample;
    lastReportUs = wallUs;
}

// The error is how far the device's position runs ahead of the machine clock,
// in seconds. The rate is the integral's (the device's own rate, once learned)
// plus a term that closes the error; the integral stops at the bounds so that
// it does not wind up while the rate is held there.
bool ClockLock::took(int64_t atWallUs, int64_t sample)
{
    if (!running)
        return false;
    rebase(atWallUs, clockRate);
    double deviceUs = double(lockUs) + double(sample - lockSample) * UsPerSecond / sampleRateHz;
    double error = (deviceUs - double(machineUs)) / UsPerSecond;
    if (std::fabs(error) * UsPerSecond > double(ResyncUs)) {
        lockUs = machineUs;
        lockSample = sample;
        lastReportUs = wallUs;
        return true;
    }
    double seconds = double(wallUs - lastReportUs) / UsPerSecond;
    lastReportUs = wallUs;
    constexpr double Proportional = 2 * LoopRadPerS, Integral = LoopRadPerS * LoopRadPerS;
    learnedRate = bounded(learnedRate + Integral * error * seconds);
    clockRate = bounded(learnedRate + Proportional * error);
    return false;
}

void ClockLock::stop(int64_t atWallUs)
{
    rebase(atWallUs, 1.0);
    running = false;
}

}  // namespace speaker
