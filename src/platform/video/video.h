// The machine's video memory: the 80x25 text cells, the cursor registers and the
// 640x480 graphics plane with its palette. The text and graph layers write it;
// the composer turns it into pixels for whoever shows them.
#pragma once
#include <cstdint>

namespace video {

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
inline constexpr int GraphWidth = 640;
inline constexpr int GraphHeight = 480;

// The VGA's 16 colours as 0xRRGGBB: the text screen's, and the graphics mode's
// default palette.
inline constexpr uint32_t VgaColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct Cell {
    uint8_t ch;
    uint8_t attr;
};

struct Memory {
    bool graphics = false;  // which of the two planes the display shows
    Cell cells[TextRows][TextColumns] = {};
    uint8_t cursorRow = 0, cursorCol = 0;
    uint8_t cursorStart = 6, cursorEnd = 7;        // scan lines; bit 0x20 of start hides it
    uint8_t pixels[GraphHeight][GraphWidth] = {};  // colour numbers, low 8 bits
    uint32_t palette[256] = {};                    // 0xRRGGBB of each colour number in graphics mode
    uint32_t changes = 0;                          // bumped by every write, so a host knows when to present
};

extern Memory memory;

// Every writer calls this after changing the video memory.
inline void touch() { ++memory.changes; }

}  // namespace video
