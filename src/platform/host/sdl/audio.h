// The PC speaker heard through an SDL2 audio device: 48000 Hz mono, every
// speaker change placed on its exact sample, band-limited.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace host::sdl {

class SpeakerOutput {
public:
    SpeakerOutput();
    ~SpeakerOutput();
    SpeakerOutput(const SpeakerOutput&) = delete;
    SpeakerOutput& operator=(const SpeakerOutput&) = delete;

    // Opens the device (initialising SDL's audio subsystem), once: later
    // calls tell how the first went. Without a device the speaker is silent,
    // and failure() says why.
    bool open();
    const std::string& failure() const;

    // Returns once the sound up to machine time atUs has gone to the device,
    // or after a second at the most.
    void drain(int64_t atUs);

    // The speaker changes at machine time atUs (the host's monotonic clock, in
    // microseconds): a square wave of timer divisor `divisor`, or silence for 0.
    void change(int64_t atUs, uint32_t divisor);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace host::sdl
