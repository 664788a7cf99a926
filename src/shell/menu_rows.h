// The main menu's rows, given once: the menu is built from them, and the tests
// that point at the menu read them (tools/menu_rows prints their cells).
#pragma once
#include <array>
#include <cstdint>

#include "shell/notemain.h"

namespace shell {

struct MenuRow {
    const char* text;
    char selectChar;
    void (*select)();
};

inline constexpr std::array menuRows{
    MenuRow{"Load music file", 'L', processLoadMusicFile},
    MenuRow{"Note presentation", 'N', processNotePresentation},
    MenuRow{"Color presentation", 'C', processColorPresentation},
    MenuRow{"Quit", 'Q', processQuit},
};
inline constexpr auto MenuRowCount = static_cast<int16_t>(menuRows.size());

// The menu window's frame: its rows follow the top one, in order.
inline constexpr int16_t MenuTop = 12;
inline constexpr int16_t MenuLeft = 25;
inline constexpr int16_t MenuRight = 55;
inline constexpr int16_t MenuBottom = MenuTop + MenuRowCount + 1;

// Where row i's bar stands on the screen: its row, and its first and last column.
inline constexpr int16_t menuRowScreenRow(int16_t i) { return MenuTop + 1 + i; }
inline constexpr int16_t MenuBarFirstColumn = MenuLeft + 1;
inline constexpr int16_t MenuBarLastColumn = MenuRight - 1;

}  // namespace shell
