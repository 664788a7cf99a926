#include "app/start.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host/terminal/terminal_host.h"

namespace {

const host::Setting terminalGraphics = {
    "terminal-graphics", "MODE",
    "how the terminal draws the staff page and the\nsquares: 'sixel', 'kitty', 'iterm' or 'symbols'\n"
    "(by default, the best the terminal can show)",
    host::terminal::chooseGraphics};

// The hosts the desktop program runs on, the first unless an option names another.
const host::Backend hosts[] = {
    {nullptr, nullptr, host::sdl::makeHost},
    {"terminal", "run in this terminal, as over SSH", host::terminal::makeHost, 't', &terminalGraphics, true},
};

}  // namespace

int main(int argc, char** argv) { app::run(argc, argv, hosts); }
