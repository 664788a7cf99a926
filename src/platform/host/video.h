// The machine's video memory: the 80x25 text cells, the cursor registers and the
// 640x480 graphics plane. The text and graph layers write it; a host shows it.
#pragma once
#include <cstdint>

namespace host {

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
inline constexpr int GraphWidth = 640;
inline constexpr int GraphHeight = 480;

struct Cell {
    uint8_t ch;
    uint8_t attr;
};

struct Video {
    bool graphics = false;  // which of the two planes the display shows
    Cell cells[TextRows][TextColumns] = {};
    uint8_t cursorRow = 0, cursorCol = 0;
    uint8_t cursorStart = 6, cursorEnd = 7;  // scan lines; bit 0x20 of start hides it
    uint8_t pixels[GraphHeight][GraphWidth] = {};  // colour numbers, low 8 bits
    uint32_t palette[256] = {};  // 0xRRGGBB of each colour number in graphics mode
    uint32_t changes = 0;  // bumped by every write, so a host knows when to present
};

extern Video video;

// Every writer calls this after changing the video memory.
inline void touchVideo() { ++video.changes; }

}  // namespace host
