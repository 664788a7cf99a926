#include "platform/host/sdl/audio.h"

#include <SDL.h>

#include "platform/speaker/speaker_synth.h"

namespace host::sdl {

namespace {

// 480 samples are exactly 10 ms. Drivers that pace themselves by a buffer's
// length in whole milliseconds (SDL's disk driver) would run faster than the
// device's rate with a length that truncates, and changes would come late.
constexpr Uint16 BufferSamples = 480;

// SDL's audio thread. SDL holds the device lock around it, and change() takes
// the same lock, so the synth is never used from both threads at once.
void SDLCALL fill(void* userdata, Uint8* stream, int len)
{
    auto* synth = static_cast<speaker::SpeakerSynth*>(userdata);
    // cppcheck-suppress invalidPointerCast ; the device is opened for AUDIO_F32SYS, so the bytes are floats
    synth->render(reinterpret_cast<float*>(stream), size_t(len) / sizeof(float));
}

// A device that stops taking samples must not keep a drain waiting for ever.
constexpr Uint32 LongestDrainMs = 1000;
constexpr Uint32 DrainPollMs = 5;

}  // namespace

struct SpeakerOutput::State {
    bool tried = false;
    SDL_AudioDeviceID device = 0;
    std::string failure;
    bool sounded = false;  // a tone was given, so the clocks are tied
    speaker::SpeakerSynth synth;
};

SpeakerOutput::SpeakerOutput() : state(std::make_unique<State>()) {}

SpeakerOutput::~SpeakerOutput()
{
    if (state->device != 0) {
        SDL_CloseAudioDevice(state->device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Samples are 32-bit floats, mono, at the synth's rate; SDL converts
// if the device wants something else.
bool SpeakerOutput::open()
{
    if (state->tried)
        return state->device != 0;
    state->tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        state->failure = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = speaker::SampleRateHz;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = BufferSamples;
    want.callback = fill;
    want.userdata = &state->synth;
    state->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (state->device == 0) {
        state->failure = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(state->device, 0);
    return true;
}

const std::string& SpeakerOutput::failure() const { return state->failure; }

// The samples past the last step's reach, and one buffer more for the device
// to take them.
void SpeakerOutput::drain(int64_t atUs)
{
    if (state->device == 0 || !state->sounded)
        return;
    for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < LongestDrainMs; SDL_Delay(DrainPollMs)) {
        SDL_LockAudioDevice(state->device);
        int64_t needed = state->synth.sampleAt(atUs) + speaker::StepRenderer::Reach + 1 + BufferSamples;
        bool done = state->synth.renderedSamples() >= needed;
        SDL_UnlockAudioDevice(state->device);
        if (done)
            return;
    }
}

void SpeakerOutput::change(int64_t atUs, uint32_t divisor)
{
    if (state->device == 0)
        return;
    SDL_LockAudioDevice(state->device);
    state->sounded = state->sounded || divisor != 0;
    state->synth.change(atUs, divisor);
    SDL_UnlockAudioDevice(state->device);
}

}  // namespace host::sdl
