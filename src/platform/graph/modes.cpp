#include "platform/graph/graphics.h"

#include "platform/graph/graph_state.h"
#include "platform/host/host.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace graph {
State state;
}

using graph::state;

namespace {

void fail(int16_t* driver, int16_t code)
{
    state.result = code;
    *driver = code;
}

}  // namespace

// Detection is the host bringing up its display; the adapter found is always a
// VGA, and its best mode is the one chosen.
void initgraph(int16_t* driver, int16_t* mode, const char* /*driverDirectory*/)
{
    if (*driver == DETECT)
        *mode = VGAHI;
    if ((*driver != DETECT && *driver != VGA) || !host::current().startVideo())
        return fail(driver, grNotDetected);
    if (*mode != VGAHI)
        return fail(driver, grInvalidMode);
    *driver = VGA;
    setgraphmode(VGAHI);
    state.result = grOk;
}

// The code of the last failure, once: reading it resets it.
int16_t graphresult()
{
    int16_t code = state.result;
    state.result = grOk;
    return code;
}

// The library shuts down; a display still in graphics goes back to text first.
void closegraph() { restorecrtmode(); }

// Back to the text mode the graphics mode was entered from; the BIOS mode set
// clears the text screen.
void restorecrtmode()
{
    if (video::memory.graphics)
        mode(state.textMode);
}

int16_t getgraphmode() { return VGAHI; }

// Entering the mode blanks the plane and puts every setting to its default.
void setgraphmode(int16_t graphMode)
{
    if (graphMode != VGAHI) {
        state.result = grInvalidMode;
        return;
    }
    if (!video::memory.graphics)
        state.textMode = vidmode();
    video::memory.graphics = true;
    state.color = static_cast<uint8_t>(getmaxcolor());
    state.thickness = 1;
    graph::resetPalette();
    cleardevice();
}

int16_t getmaxx() { return video::GraphWidth - 1; }

int16_t getmaxy() { return video::GraphHeight - 1; }

int16_t getmaxcolor() { return 15; }
