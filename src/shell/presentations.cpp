// The two presentation commands: each keeps the text screen, plays the loaded
// music in graphics mode, and comes back with no key left for the menu.
#include "platform/console/console.h"
#include "platform/graph/graphics.h"
#include "platform/kit/kit.h"
#include "shell/notemain.h"
#include "show/show.h"
#include "staff/displaynotes.h"

namespace {

// Both commands refuse while nothing is loaded.
bool musicLoaded()
{
    if (!noteBuffer)
        wperror("No note file defined");
    return noteBuffer != nullptr;
}

// Back to the menu's screen as it was, with no key left for the menu.
void leaveGraphics()
{
    restorecrtmode();
    restoreScreen();
    while (kbhit())
        getch();
}

}  // namespace

void processNotePresentation()
{
    if (!musicLoaded())
        return;
    saveScreen();
    setupnotepage();
    displaynotes(noteRecBuf, noteBuffer, noteCount);
    leaveGraphics();
}

void processColorPresentation()
{
    if (!musicLoaded())
        return;
    saveScreen();
    setgraphmode(getgraphmode());
    max_x = getmaxx();
    max_y = getmaxy();
    centerx = max_x / 2;
    centery = max_y / 2;
    cleardevice();
    setlinestyle(0, 0, 3);
    do_work(noteBuffer, noteCount);
    nosound();
    leaveGraphics();
}
