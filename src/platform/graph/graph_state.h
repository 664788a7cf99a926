// What the graphics library's files share: the settings of the current mode,
// the start-up state and the drawing primitives behind the public operations.
#pragma once
#include <cstdint>

#include "platform/text/text.h"

namespace graph {

struct State {
    int16_t result = 0;           // the code graphresult hands out next
    int16_t textMode = TextMode;  // the text mode to go back to
    uint8_t color = 15;           // drawing colour
    int16_t thickness = 1;        // line width in pixels: 1 or 3
};

extern State state;

// The default look of a colour number, 0xRRGGBB.
uint32_t defaultColour(uint8_t number);
void resetPalette();

// A line in the current colour and thickness; coordinates are int32 so that
// callers may reach past the 16-bit range when they widen a shape.
void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace graph
