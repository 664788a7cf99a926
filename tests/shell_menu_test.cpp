#include <string>

#include "platform/console/console.h"
#include "platform/kit/kit.h"
#include "shell/menu_rows.h"
#include "shell/notemain.h"
#include "support.h"

namespace {

class MenuRowsTest : public MachineTest {};

// The cells the rows give (and tools/menu_rows prints for the tests that point
// at the menu) are where the menu shows them: each row's text one column into
// its bar, the bar from its first to its last column inside the frame, and
// the bar on a row when Down has walked it there.
TEST_F(MenuRowsTest, TheRowsCellsAreWhereTheMenuShowsThem)
{
    using namespace shell;
    setupScreen();
    for (int16_t i = 0; i < MenuRowCount; ++i) {
        machine.then([i] {
            SCOPED_TRACE(menuRows[i].text);
            int16_t row = menuRowScreenRow(i);
            std::string text = menuRows[i].text;
            EXPECT_EQ(rowText(row, MenuBarFirstColumn + 1, static_cast<int16_t>(text.size())), text);
            EXPECT_EQ(charAt(row, MenuBarFirstColumn - 1), 186) << "the frame's left side";
            EXPECT_EQ(charAt(row, MenuBarLastColumn + 1), 186) << "the frame's right side";
            for (int16_t j = 0; j < MenuRowCount; ++j)
                for (int16_t column : {MenuBarFirstColumn, MenuBarLastColumn})
                    EXPECT_EQ(attrAt(menuRowScreenRow(j), column), j == i ? 0x71 : 0x1B)
                        << "row " << j << " column " << column;
        });
        machine.key(0, scan::Down);
    }
    machine.then([] { EXPECT_EQ(charAt(MenuBottom, MenuLeft), 200) << "the frame's bottom left corner"; });
    machine.key(27, scan::Escape);
    mainMenu();
    EXPECT_EQ(werrno, W_ESCPRESS);
    cleanUp();
}

}  // namespace
