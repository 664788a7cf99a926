// Inside the kit: the stack of open windows, for the menu, pick list and pop-up.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/console/console.h"

struct KitWindow {
    int16_t top, left, bottom, right;
    int16_t cursorRow, cursorColumn;    // where the cursor was when the window opened
    std::vector<uint16_t> under;        // the cells the window covers, row by row
    std::vector<uint16_t> shadowUnder;  // the cells its shadow covers, empty if none
};

// The active window (the one opened last), or null when none is open.
KitWindow* activeWindow();

// Writes a text at a row and column of the active window's interior, clipped to it.
void wprints(int16_t windowRow, int16_t windowColumn, uint8_t attr, const char* text);

// A press of that pointer button (the pointer's events come in cells: column x, row y).
inline bool isPress(const PointerEvent& event, PointerButton button)
{
    return event.kind == PointerEvent::Press && event.button == button;
}

// The pointer is within the rows top to bottom and the columns left to right.
inline bool pointerWithin(const PointerEvent& event, int16_t top, int16_t left, int16_t bottom, int16_t right)
{
    return event.y >= top && event.y <= bottom && event.x >= left && event.x <= right;
}
