// The presentation commands. The steps every presentation shares have their
// home here, around the screen and the run each presentation brings.
#include "platform/console/console.h"
#include "platform/graph/graphics.h"
#include "platform/kit/kit.h"
#include "shell/notemain.h"
#include "show/show.h"
#include "staff/displaynotes.h"

namespace {

// Nothing loaded: refused, with no mode switch and no sound. Otherwise the
// text screen is kept, the graphics mode chosen at start-up entered afresh
// (every drawing setting back to its default), the presentation's screen set
// up and its run played; then the speaker falls silent, the menu's screen
// comes back as it was, and no key is left for the menu, the one that
// stopped the run included.
void present(void (*setupPage)(), void (*run)())
{
    if (!noteBuffer) {
        wperror("No note file defined");
        return;
    }
    saveScreen();
    setgraphmode(getgraphmode());
    setupPage();
    run();
    nosound();
    restorecrtmode();
    restoreScreen();
    while (kbhit())
        getch();
}

}  // namespace

void processNotePresentation()
{
    present(staff::setupNotePage, [] { displaynotes(noteRecBuf, noteBuffer, noteCount); });
}

void processColorPresentation()
{
    present(show::setupColorPage, [] { do_work(noteBuffer, noteCount); });
}
