// The one seam between the emulated PC and the outside world. The platform layers
// know the host only through this interface. The hosts behind it: the SDL2
// window and the terminal (the desktop program's), the browser page, the
// offline machine (mus's, with no display and no input), the sound host (mus
// play's audio device alone) and the headless test host (a display and
// scripted input on the offline machine's virtual clock).
#pragma once
#include <cstdint>
#include <string>

#include "platform/keyboard/keys.h"
#include "platform/keyboard/pointer.h"

namespace host {

using keyboard::Keystroke;
using keyboard::PointerEvent;

class Host {
public:
    virtual ~Host() = default;

    // Brings up the display the graphics adapter stands for; false when there is none.
    virtual bool startVideo() = 0;

    // Monotonic real time in microseconds.
    virtual int64_t nowUs() = 0;

    // Sleeps until the given real time, keeping the window alive meanwhile.
    virtual void sleepUntil(int64_t us) = 0;

    // Blocks until input may have arrived (a key, a pointer event, a dropped
    // file, or a request to quit).
    virtual void waitForInput() = 0;

    // Takes the next keystroke the user typed, if any.
    virtual bool pollKey(Keystroke& key) = 0;

    // Takes the next press, release or wheel turn of the pointer over the
    // screen, if any, placed in the screen's cells or plane pixels by the
    // host's own scaling; points outside the picture are never reported.
    virtual bool pollPointer(PointerEvent& event) = 0;

    // True once the user asked to end the program (close button, SIGINT, SIGTERM, SIGHUP).
    virtual bool quitRequested() = 0;

    // Takes the path of the next file the user dropped on the window, if any.
    virtual bool pollDrop(std::string& path) = 0;

    // A dropped file that the program left alone, as nothing waited for one;
    // the host may tell the user so.
    virtual void dropNotTaken(const std::string& /*path*/) {}

    // The top of the directories the user may browse, if there is one: the
    // pick list offers no way above it.
    virtual std::string filesRoot() { return {}; }

    // The window's title, and whether it fills the screen; either may be set
    // before the display is brought up.
    virtual void setTitle(const std::string& title) = 0;
    virtual void setFullscreen(bool on) = 0;

    // The speaker changes at machine time atUs: a square wave of the given timer
    // divisor (1193182 Hz / divisor), or silence for divisor 0.
    virtual void speaker(int64_t atUs, uint32_t divisor) = 0;
};

// The host in use; a fault (the program stops) while none is in place.
Host& current();

// Puts a host in place, and gives back the one there before (null for none).
Host* install(Host* h);

// Puts a host in place for as long as it lives, then the one before it back.
class InstalledHost {
public:
    explicit InstalledHost(Host& h) : previous(install(&h)) {}
    ~InstalledHost() { install(previous); }
    InstalledHost(const InstalledHost&) = delete;
    InstalledHost& operator=(const InstalledHost&) = delete;

private:
    Host* previous;
};

// A setting of one host's own, given as --NAME=VALUE: the option's name, the
// value's name and the line in the help, and what takes the value (false,
// with the reason, for a value it refuses). It is taken before any host is
// made, and picks its host.
struct Setting {
    const char* name;
    const char* value;
    const char* help;
    bool (*take)(const char* value, std::string& problem);
};

// One host a program can run on, as a row of the program's table of them:
// the command-line option that picks it (null for the row taken when no
// option names another), its line in the help, and what makes it; a short
// form of the option, a setting of its own, and whether it runs in the
// terminal the program was started from, if so. The host made lives until
// the program ends.
struct Backend {
    const char* option;
    const char* help;
    Host* (*make)();
    char shortOption = 0;
    const Setting* setting = nullptr;
    bool inTerminal = false;
};

// What the program calls itself, as the application names it: its command's
// name, which the hosts' messages start with, and the title its window shows.
struct Program {
    std::string name;
    std::string title;
    // How to start it in a terminal instead, for a host that finds no display
    // (the command, "klangoscope --terminal"); empty when it cannot be.
    std::string inTerminal = {};
};
void name(Program program);
const Program& program();

}  // namespace host
