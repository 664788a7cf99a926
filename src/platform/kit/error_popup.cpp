// The error pop-up: a red box with the message just below the cursor (above it
// near the bottom of the screen), a beep, and one key or click to close it.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console/console.h"
#include "platform/kit/kit.h"
#include "platform/kit/windows.h"
#include "platform/text/text.h"

namespace {

constexpr uint8_t BoxAttr = 0x4F;      // white on red
constexpr uint8_t MessageAttr = 0x4E;  // yellow on red
constexpr char Title[] = "[ Error ]";

}  // namespace

// The title is centred in the top frame row; with a message too short to hold
// it, it is cut to the frame so that nothing is written outside the window.
void wperror(const char* message)
{
    auto length = static_cast<int16_t>(std::strlen(message));
    int16_t row, column;
    readcur(&row, &column);

    int16_t top = row >= 21 ? row - 4 : row + 2;
    int16_t left = column;
    int16_t right = column + length + 3;
    if (right >= ScreenColumns) {
        left = ScreenColumns - 4 - length;
        right = ScreenColumns - 1;
    }
    if (left < 0) {
        werrno = W_STRLONG;
        return;
    }
    if (!wopen(top, left, top + 2, right, BoxSingle, BoxAttr, BoxAttr))
        return;

    int16_t width = right - left - 1;
    auto titleLength = static_cast<int16_t>(sizeof Title - 1);
    int16_t titleFrom = std::max<int16_t>(left + 1 + width / 2 - titleLength / 2, left + 1);
    std::string title(Title, static_cast<size_t>(std::min<int16_t>(titleLength, right - titleFrom)));
    prints(top, titleFrom, BoxAttr, title.c_str());
    wprints(0, 0, MessageAttr, (" " + std::string(message)).c_str());

    console::bell();
    while (kbhit())
        getch();
    // A key or a press of any button closes it, and goes no further.
    PointerEvent pointer;
    while (console::readInput(pointer) == console::PointerInput && pointer.kind != PointerEvent::Press) {
    }
    wclose();
    gotoxy_(row, column);
}
