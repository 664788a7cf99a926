#include "platform/host/sdl/audio.h"

#include <SDL.h>

#include <cstdio>

#include "platform/host/audio/speaker_synth.h"

namespace host::sdl {

namespace {

// 480 samples are 10 ms exactly: drivers that pace themselves by the buffer's
// length in whole milliseconds (SDL's disk driver) then keep real time.
constexpr Uint16 BufferSamples = 480;

}  // namespace

struct SpeakerOutput::State {
    SDL_AudioDeviceID device = 0;
    audio::SpeakerSynth synth;
};

namespace {

// SDL's audio thread: the synth renders under the device lock that change()
// takes too.
void SDLCALL fill(void* userdata, Uint8* stream, int len)
{
    auto* synth = static_cast<audio::SpeakerSynth*>(userdata);
    synth->render(reinterpret_cast<float*>(stream), size_t(len) / sizeof(float));
}

}  // namespace

SpeakerOutput::SpeakerOutput() : state(std::make_unique<State>()) {}

SpeakerOutput::~SpeakerOutput()
{
    if (state->device != 0) {
        SDL_CloseAudioDevice(state->device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SpeakerOutput::open()
{
    if (state->device != 0)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "klangoscope: no audio device (%s); running without sound\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = audio::SampleRateHz;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = BufferSamples;
    want.callback = fill;
    want.userdata = &state->synth;
    state->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (state->device == 0) {
        std::fprintf(stderr, "klangoscope: no audio device (%s); running without sound\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(state->device, 0);
    return true;
}

void SpeakerOutput::change(int64_t atUs, uint32_t divisor)
{
    if (state->device == 0)
        return;
    SDL_LockAudioDevice(state->device);
    state->synth.change(atUs, divisor);
    SDL_UnlockAudioDevice(state->device);
}

}  // namespace host::sdl
