#include "platform/host/sdl/sdl_host.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/host/audio/clock.h"

namespace host::sdl {

namespace {

// SDL's event wait wakes within about a millisecond of its timeout; the last
// stretch before a deadline is slept precisely instead.
constexpr int64_t PreciseSleepUs = 2'000;

SdlHost* started = nullptr;

void shutDownAtExit() { started->shutDown(); }

bool showsAnything(const char* videoDriver)
{
    for (const char* blind : {"offscreen", "dummy", "evdev"})
        if (SDL_strcmp(videoDriver, blind) == 0)
            return false;
    return true;
}

// SIGINT, SIGTERM and SIGHUP are held back from every thread and taken by one
// of their own, which hands SDL a request to quit: that wakes SDL's event wait
// at once, however long the wait (SDL's own handlers are seen only when it
// next takes events, and know nothing of SIGHUP). A signal ignored when the
// program started (as under nohup) stays ignored.
void handEndingSignalsToSdl(const sigset_t& ending)
{
    std::thread([ending] {
        for (int got = 0;;)
            if (sigwait(&ending, &got) == 0) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
    }).detach();
}

// With no display but a terminal at hand, the user may run the program there.
void tellInTerminal()
{
    if (!program().inTerminal.empty() && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
        std::fprintf(stderr, "%s: to run it in this terminal: %s\n", program().name.c_str(),
                     program().inTerminal.c_str());
}

// A wait in SDL's whole milliseconds that does not end before `us`.
int millisecondsUntil(int64_t us, int64_t nowUs)
{
    // Nothing due (INT64_MAX) is as long as a wait may be.
    int64_t ms = us - nowUs > int64_t{INT_MAX} * 1000 ? INT_MAX : (us - nowUs + 999) / 1000;
    return int(std::max<int64_t>(1, ms));
}

// The buttons the program knows; the side buttons are nobody's.
std::optional<keyboard::PointerButton> buttonOf(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return keyboard::PointerButton::Primary;
    case SDL_BUTTON_RIGHT: return keyboard::PointerButton::Secondary;
    case SDL_BUTTON_MIDDLE: return keyboard::PointerButton::Middle;
    default: return std::nullopt;
    }
}

}  // namespace

// The process ends through exit(), whose atexit hook takes the host down as
// far as it must be (see shutDown): the host itself is never destroyed.
Host* makeHost() { return new SdlHost; }

SdlHost::SdlHost() : PacedHost(PreciseSleepUs) {}

// No display (no X server, say) is the graphics adapter not being there. SDL
// falls back to drivers that show nothing; those count as no display.
bool SdlHost::startVideo()
{
    // Held before SDL starts its threads, which take the mask over.
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "%s: no display: %s\n", program().name.c_str(), SDL_GetError());
        tellInTerminal();
        return false;
    }
    if (!showsAnything(SDL_GetCurrentVideoDriver())) {
        std::fprintf(stderr, "%s: no display\n", program().name.c_str());
        tellInTerminal();
        SDL_Quit();
        return false;
    }
    handEndingSignalsToSdl(ending);
    started = this;
    std::atexit(shutDownAtExit);
    if (!presenter.open()) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", program().name.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

// The audio device is opened once the first picture is on the window, while
// the program waits for the user, so that start-up does not wait for it; or
// at the speaker's first change, should that come sooner. Without a device
// the program goes on silent.
void SdlHost::speaker(int64_t atUs, uint32_t divisor)
{
    output.openOrTell();
    output.change(atUs, divisor);
}

// Stops the audio device, so its thread is not left playing while the
// process ends. The window is not torn down: the X server removes it with the
// connection, and tearing it down after the server has gone away (Xlib then
// ends the program itself, through exit) would hang in Xlib for ever.
void SdlHost::shutDown() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

int64_t SdlHost::nowUs() { return output.nowUs(); }

// Deadlines are machine time, which follows the audio device. Before the
// window is open there is nothing to keep alive.
void SdlHost::sleepUntil(int64_t us)
{
    if (!presenter.isOpen())
        return output.sleepUntil(us);
    PacedHost::sleepUntil(us);
}

// SDL's event wait, woken by an event or at the time.
void SdlHost::waitEventUntil(int64_t us)
{
    int64_t now = nowUs();
    SDL_WaitEventTimeout(nullptr, millisecondsUntil(us, now));
}

bool SdlHost::inputWaiting() { return !keyboard.empty() || !pointers.empty() || !drops.empty(); }

// The audio device opens once the first picture is up, and closes once the
// speaker has long been silent.
int64_t SdlHost::whileIdle(int64_t)
{
    if (presenter.hasShown())
        output.openOrTell();
    output.closeIfSilent();
    return output.closeDueUs();
}

bool SdlHost::pollKey(Keystroke& key)
{
    if (keyboard.empty())
        takeEvents();
    return keyboard.take(key);
}

bool SdlHost::pollPointer(PointerEvent& event) { return takeQueued(pointers, event); }

bool SdlHost::pollDrop(std::string& path) { return takeQueued(drops, path); }

// F11 and Alt+Enter switch fullscreen; the program never sees them.
bool SdlHost::fullscreenKey(const SDL_KeyboardEvent& event)
{
    const SDL_Keysym& key = event.keysym;
    bool alt = key.mod & KMOD_ALT;
    if (key.sym != SDLK_F11 && !(alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)))
        return false;
    if (!event.repeat)
        presenter.toggleFullscreen();
    return true;
}

// A pointer event at a point of the window, kept when the point is on the picture.
void SdlHost::pointerAt(int x, int y, PointerEvent event)
{
    if (auto point = presenter.screenPoint(x, y)) {
        event.x = point->x;
        event.y = point->y;
        pointers.push_back(event);
    }
}

// Takes every event SDL has gathered. The window's close button and the
// ending signals come as SDL_QUIT.
void SdlHost::takeEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        switch (event.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_KEYDOWN:
            if (!fullscreenKey(event.key))
                keyboard.keyDown(event.key);
            break;
        case SDL_DROPFILE:
            drops.emplace_back(event.drop.file);
            SDL_free(event.drop.file);
            break;
        case SDL_TEXTINPUT: keyboard.textInput(event.text); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (auto button = buttonOf(event.button.button))
                pointerAt(event.button.x, event.button.y,
                          {event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Press : PointerEvent::Release, *button, 0,
                           0, 0});
            break;
        case SDL_MOUSEWHEEL: {
            // SDL counts a turn away from the user as up; the machine counts down the list.
            int steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.y : -event.wheel.y;
            int x, y;
            SDL_GetMouseState(&x, &y);
            if (steps != 0)
                pointerAt(x, y, {PointerEvent::Wheel, keyboard::PointerButton::Primary, 0, 0, int16_t(steps)});
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                presenter.windowChanged();
            break;
        default: break;
        }
}

}  // namespace host::sdl
