// The audio device module: the speaker heard through SDL.
#include "mus/audio_device.h"
#include "platform/host/audio/sound_host.h"

namespace {

// Fits a SoundHost to the AudioDevice interface. Opening is a step apart from construction, so
// that a failure can be told by a result and a text.
class SdlDevice : public mus::AudioDevice {
public:
    explicit SdlDevice(int64_t startUs) : sound(startUs) {}
    bool open(std::string& why) { return sound.openAudio(why); }
    host::Host& host() override { return sound; }
    int stopSignal() override { return sound.stopSignal(); }
    void drain(int64_t atUs) override { sound.drain(atUs); }

private:
    host::audio::SoundHost sound;
};

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up as OpenAudioDeviceEntry.
extern "C" __attribute__((visibility("default"))) mus::AudioDevice* musOpenAudioDevice(int64_t startUs,
                                                                                       std::string& why)
{
    auto device = std::make_unique<SdlDevice>(startUs);
    if (!device->open(why))
        return nullptr;
    // The caller now owns the device; on failure above, the unique_ptr has destroyed it.
    return device.release();
}
