// The audio device mus play hears a piece through. It lives in a module of
// its own, opened only by play, so that no other command loads the audio
// libraries.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/host.h"

namespace mus {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // The host whose speaker the device sounds and whose clock it keeps.
    virtual host::Host& host() = 0;

    // The signal that asked to stop (SIGINT or SIGTERM), or 0 while none did.
    virtual int stopSignal() = 0;

    // Waits until the sound up to machine time atUs has been heard.
    virtual void drain(int64_t atUs) = 0;
};

// The module's one entry, by this name: a device whose clock starts at
// machine time startUs at the earliest, or null with the reason in `why`.
using OpenAudioDevice = AudioDevice* (*)(int64_t startUs, std::string& why);
inline constexpr const char* OpenAudioDeviceEntry = "musOpenAudioDevice";

// The module's file name, found beside the program (in the build) or in the
// package's library folder (installed).
inline constexpr const char* AudioModuleName = "mus-audio.so";

// Opens the module and its device; throws Failure without either.
std::unique_ptr<AudioDevice> openAudioDevice(int64_t startUs);

}  // namespace mus
