// Start-up, the title screen and shutdown, and the text-screen snapshot kept
// around each presentation.
#include "shell/notemain.h"

#include <cstdio>

#include "graphics/graph.h"
#include "platform/console/console.h"
#include "platform/graph/graphics.h"
#include "platform/kit/kit.h"
#include "platform/text/text.h"

int16_t oldCursorX = 0;
int16_t oldCursorY = 0;
int16_t oldCursorStart = 0;
int16_t oldCursorEnd = 0;
int16_t oldVideoMode = 0;

uint16_t* savedScreen = nullptr;

// The console state is read before the graphics start-up changes the display;
// however the program ends from here on, it is put back.
void setupScreen()
{
    readcur(&oldCursorX, &oldCursorY);
    getcursz(&oldCursorStart, &oldCursorEnd);
    oldVideoMode = vidmode();
    console::atQuit(cleanUp);
    graphinit();
    restorecrtmode();
    fill_(0, 0, 24, 79, 176, 0x07);
    hidecur();
    wopen(2, 25, 6, 55, 0, 0x5C, 0x5C);
    addShadow();
    wcenters(0, 0x5D, "Klangoscope for Clavator");
    wcenters(1, 0x5F, "version 1.00");
    wcenters(2, 0x5F, "written by Tovan Brelwicky");
}

// Leaves a blank screen in the start-up mode, with the cursor where and as it was.
void cleanUp()
{
    closegraph();
    wcloseall();
    fcloseall();
    clrscrn();
    mode(oldVideoMode);
    gotoxy_(oldCursorX, oldCursorY);
    setcursz(oldCursorStart, oldCursorEnd);
}

// The one way out, shared with the window's close button and the signals.
void processQuit() { console::quitProgram(); }

void saveScreen() { savedScreen = ssave(); }

// The mode switches showed the cursor again; it stays hidden in the menu.
void restoreScreen()
{
    srestore(savedScreen);
    hidecur();
}

void addShadow() { wshadow(0x00); }
