#include "platform/host/audio/speaker_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "platform/host/audio/clock.h"
#include "platform/host/host.h"
#include "platform/speaker/clock_lock.h"
#include "platform/speaker/speaker_synth.h"

namespace host::audio {

namespace {

// 480 samples are exactly 10 ms. Drivers that pace themselves by a buffer's
// length in whole milliseconds (SDL's disk driver) would run faster than the
// device's rate with a length that truncates, and changes would come late.
constexpr Uint16 BufferSamples = 480;

// A device that stops taking samples must not keep a drain waiting for ever.
constexpr Uint32 LongestDrainMs = 1000;
constexpr Uint32 DrainPollMs = 5;

void unheard(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library prints lines of its own where SDL tries it without a device
// (eight of them), before the one line that says what matters. SDL loads it
// itself, so it is not linked: loaded here first, it is the same library SDL
// then gets, with its messages silenced, and it stays loaded.
void silenceAlsa()
{
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(unheard);
}

}  // namespace

// The synth and the clock lock are shared by the program and SDL's audio
// thread; the mutex serialises them. The monotonic clock is read under it, so
// the lock sees wall times in order.
struct SpeakerOutput::State {
    bool tried = false;
    bool told = false;   // the user knows there is no sound
    bool ready = false;  // SDL's audio subsystem is up and has a device
    SDL_AudioDeviceID device = 0;
    std::string failure;
    std::mutex mutex;
    // Made with the device: its step table takes milliseconds, after the first frame.
    std::optional<speaker::SpeakerSynth> synth;
    speaker::ClockLock lock{speaker::SampleRateHz};
    bool sounded = false;  // a tone was given
    bool sounding = false;
    int64_t lastChangeUs = 0;  // machine time of the last change (or of the device's opening)
};

// SDL's audio thread: the device takes the next block now.
void SpeakerOutput::fill(void* userdata, unsigned char* stream, int len)
{
    auto* state = static_cast<SpeakerOutput::State*>(userdata);
    std::lock_guard guard(state->mutex);
    if (state->lock.took(monotonicUs(), state->synth->renderedSamples()))
        state->synth->followDevice(state->lock.anchorUs(), state->lock.anchorSample());
    // cppcheck-suppress invalidPointerCast ; the device is opened for AUDIO_F32SYS, so the bytes are floats
    state->synth->render(reinterpret_cast<float*>(stream), size_t(len) / sizeof(float));
}

SpeakerOutput::SpeakerOutput() : state(std::make_unique<State>()) {}

SpeakerOutput::~SpeakerOutput()
{
    if (state->device != 0)
        SDL_CloseAudioDevice(state->device);
    if (state->ready)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Tried once; without a device the speaker is silent.
bool SpeakerOutput::open()
{
    if (state->tried)
        return state->ready;
    state->tried = true;
    state->synth.emplace();
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        state->failure = SDL_GetError();
        return false;
    }
    state->ready = openDevice();
    if (!state->ready)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return state->ready;
}

// Samples are 32-bit floats, mono, at the synth's rate; SDL converts if the
// device wants something else. The device opens paused, so the lock and the
// synth's tie are in place before its first callback.
bool SpeakerOutput::openDevice()
{
    SDL_AudioSpec want{};
    want.freq = speaker::SampleRateHz;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = BufferSamples;
    want.callback = fill;
    want.userdata = state.get();
    state->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (state->device == 0) {
        state->failure = SDL_GetError();
        return false;
    }
    {
        std::lock_guard guard(state->mutex);
        state->lock.start(monotonicUs(), state->synth->renderedSamples());
        state->synth->followDevice(state->lock.anchorUs(), state->lock.anchorSample());
        state->lastChangeUs = state->lock.anchorUs();
    }
    SDL_PauseAudioDevice(state->device, 0);
    return true;
}

const std::string& SpeakerOutput::failure() const { return state->failure; }

bool SpeakerOutput::openOrTell()
{
    if (open())
        return true;
    if (!state->told)
        std::fprintf(stderr, "%s: no audio device (%s); running without sound\n", host::program().name.c_str(),
                     state->failure.c_str());
    state->told = true;
    return false;
}

// The samples past the last step's reach, and one buffer more for the device
// to take them.
void SpeakerOutput::drain(int64_t atUs)
{
    if (state->device == 0 || !state->sounded)
        return;
    for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < LongestDrainMs; SDL_Delay(DrainPollMs)) {
        {
            std::lock_guard guard(state->mutex);
            int64_t needed = state->synth->sampleAt(atUs) + speaker::StepRenderer::Reach + 1 + BufferSamples;
            if (state->synth->renderedSamples() >= needed)
                return;
        }
    }
}

void SpeakerOutput::change(int64_t atUs, uint32_t divisor)
{
    if (!state->ready)
        return;
    if (state->device == 0 && divisor != 0 && !openDevice()) {
        state->ready = false;
        return;
    }
    std::lock_guard guard(state->mutex);
    state->synth->change(atUs, divisor);
    state->sounded = state->sounded || divisor != 0;
    state->sounding = divisor != 0;
    state->lastChangeUs = atUs;
}

int64_t SpeakerOutput::nowUs()
{
    std::lock_guard guard(state->mutex);
    return state->lock.machineAt(monotonicUs());
}

// The rate may move during the sleep, so the clock is read again after it.
void SpeakerOutput::sleepUntil(int64_t machineUs)
{
    while (nowUs() < machineUs) {
        int64_t wallUs;
        {
            std::lock_guard guard(state->mutex);
            wallUs = state->lock.wallAt(machineUs);
        }
        sleepUntilUs(wallUs);
    }
}

int64_t SpeakerOutput::closeDueUs()
{
    std::lock_guard guard(state->mutex);
    if (state->device == 0 || state->sounding)
        return INT64_MAX;
    return state->lastChangeUs + speaker::SpeakerSynth::LatencyUs + CloseAfterSilenceUs;
}

// Closing waits for SDL's audio thread, which takes the mutex in its
// callback, so the mutex is not held meanwhile.
void SpeakerOutput::closeIfSilent()
{
    if (nowUs() < closeDueUs())
        return;
    SDL_CloseAudioDevice(state->device);
    state->device = 0;
    std::lock_guard guard(state->mutex);
    state->lock.stop(monotonicUs());
}

}  // namespace host::audio
