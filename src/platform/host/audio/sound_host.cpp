#include "platform/host/audio/sound_host.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/host/audio/clock.h"

namespace host::audio {

// The signals are held back before SDL starts its audio thread, which takes
// the mask over, so they stay pending until a wait here takes them: one that
// comes between two waits is not lost. SDL is kept from handling them itself.
SoundHost::SoundHost(int64_t startUs) : offsetUs(std::max<int64_t>(0, startUs - monotonicUs()))
{
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

SoundHost::~SoundHost() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

bool SoundHost::openAudio(std::string& why)
{
    if (output.open())
        return true;
    why = output.failure();
    return false;
}

int SoundHost::stopSignal()
{
    if (!stopped)
        awaitStop(0);
    return stopped;
}

// The machine clock follows the audio device, as in the viewer.
int64_t SoundHost::nowUs() { return output.nowUs() + offsetUs; }

void SoundHost::sleepUntil(int64_t us) { awaitStop(us); }

void SoundHost::waitForInput() { awaitStop(INT64_MAX); }

void SoundHost::awaitStop(int64_t us)
{
    while (!stopped) {
        int64_t left = us == INT64_MAX ? 3'600'000'000 : us - nowUs();
        timespec wait{time_t(left > 0 ? left / 1'000'000 : 0), long(left > 0 ? left % 1'000'000 * 1000 : 0)};
        int got = sigtimedwait(&stops, nullptr, &wait);
        if (got > 0)
            stopped = got;
        else if (errno == EAGAIN && us != INT64_MAX && nowUs() >= us)
            return;
    }
}

}  // namespace host::audio
