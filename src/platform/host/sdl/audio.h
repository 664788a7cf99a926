// The PC speaker heard through an SDL2 audio device: 48000 Hz mono, every
// speaker change placed on its exact sample, band-limited.
#pragma once
#include <cstdint>
#include <memory>

namespace host::sdl {

class SpeakerOutput {
public:
    SpeakerOutput();
    ~SpeakerOutput();
    SpeakerOutput(const SpeakerOutput&) = delete;
    SpeakerOutput& operator=(const SpeakerOutput&) = delete;

    // Opens the device (initialising SDL's audio subsystem). Without one the
    // program runs on silent; the user is told once on standard error.
    bool open();

    // The speaker changes at machine time atUs (the host's monotonic clock, in
    // microseconds): a square wave of timer divisor `divisor`, or silence for 0.
    void change(int64_t atUs, uint32_t divisor);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace host::sdl
