// The main menu's rows, given once: the menu is built from them, and the tests
// that point at the menu read them (tools/menu_rows prints their cells).
#pragma once
#include <array>
#include <cstdint>

namespace shell {

struct MenuRow {
    const char* text;
    char selectChar;
    void (*select)();
};

inline constexpr int16_t MenuRowCount = 4;
extern const std::array<MenuRow, MenuRowCount> menuRows;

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
