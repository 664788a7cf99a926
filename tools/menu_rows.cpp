// Prints the main menu's rows as the screen shows them, one a line: the
// selection character, the screen row, the bar's first and last column, the
// text. The tests that point at the menu read these instead of spelling cells.
#include <cstdio>

#include "shell/menu_rows.h"

int main()
{
    for (int16_t i = 0; i < shell::MenuRowCount; ++i) {
        const shell::MenuRow& row = shell::menuRows[i];
        if (std::printf("%c %d %d %d %s\n", row.selectChar, shell::menuRowScreenRow(i), shell::MenuBarFirstColumn,
                        shell::MenuBarLastColumn, row.text) < 0)
            return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
