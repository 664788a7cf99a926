#include <cstdlib>

#include "platform/console/console.h"

namespace {
void (*restoreConsole)() = nullptr;
}

void console::atQuit(void (*restore)()) { restoreConsole = restore; }

void console::quitProgram()
{
    nosound();
    // Once only, should a request to quit arrive while the console is put back.
    if (auto restore = restoreConsole) {
        restoreConsole = nullptr;
        restore();
    }
    std::exit(0);
}
