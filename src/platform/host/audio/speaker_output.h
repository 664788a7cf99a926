// The PC speaker heard through an SDL2 audio device: 48000 Hz mono, every
// speaker change placed on its exact sample, band-limited. The machine clock
// follows the device's sample clock while it plays, and the device is closed
// while the speaker has long been silent, so that no thread wakes for it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace host::audio {

class SpeakerOutput {
public:
    // The device is closed once the speaker has been silent this long after
    // its last change was heard; SDL2 keeps a device's thread running (and
    // waking every buffer) even while it is paused.
    static constexpr int64_t CloseAfterSilenceUs = 1'000'000;

    SpeakerOutput();
    ~SpeakerOutput();
    SpeakerOutput(const SpeakerOutput&) = delete;
    SpeakerOutput& operator=(const SpeakerOutput&) = delete;

    // Opens the device (initialising SDL's audio subsystem), once: later
    // calls tell how the first went. Without a device the speaker is silent,
    // and failure() says why.
    bool open();
    const std::string& failure() const;

    // Opens the device as open() does; without one, tells the user once on
    // standard error, in the program's name, that it runs on silent.
    bool openOrTell();

    // Returns once the sound up to machine time atUs has gone to the device,
    // or after a second at the most.
    void drain(int64_t atUs);

    // The speaker changes at machine time atUs: a square wave of timer divisor
    // `divisor`, or silence for 0. A closed device is opened again first, and
    // the change sounds with the usual lead.
    void change(int64_t atUs, uint32_t divisor);

    // The machine clock now, in microseconds: the monotonic clock, run at the
    // device's pace while it plays.
    int64_t nowUs();

    // Sleeps until the machine clock reads machineUs.
    void sleepUntil(int64_t machineUs);

    // Closes the device once the speaker has been silent long enough.
    void closeIfSilent();

    // The machine time closeIfSilent has something to do at; INT64_MAX for never.
    int64_t closeDueUs();

private:
    struct State;
    std::unique_ptr<State> state;

    bool openDevice();
    static void fill(void* userdata, unsigned char* stream, int len);
};

}  // namespace host::audio
