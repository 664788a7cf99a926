/*
 * Keeps text windows on a stack: opening one saves the screen cells it covers, and closing it puts
 * them back. The drawing calls work on the window opened last. Saved cells carry no coordinates,
 * so a save and its restore must visit the cells in the same order. Reported failures leave their
 * code in the shared werrno.
 */
#include "platform/kit/windows.h"

#include <cstring>
#include <new>

#include "platform/kit/kit.h"
#include "platform/text/text.h"

int werrno = W_NOERROR;

namespace {

std::vector<KitWindow> stack;

struct Frame {
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr Frame frames[] = {
    {218, 191, 192, 217, 196, 179},  // single line
    {201, 187, 200, 188, 205, 186},  // double line
};

// The shadow's cells: two columns right of the window from its second row to its
// last, and the row below it from its third column to two past its right edge.
template <typename F>
void forEachShadowCell(const KitWindow& w, F f)
{
    // A window from row 5, column 10 to row 8, column 30 gives columns 31 and 32 of rows 6 to 8,
    // then columns 12 to 32 of row 9: 27 cells, none visited twice. wshadow and wclose rely on
    // this order to match saved cells to places.
    for (int16_t row = w.top + 1; row <= w.bottom; ++row)
        for (int16_t column = w.right + 1; column <= w.right + 2; ++column)
            f(row, column);
    for (int16_t column = w.left + 2; column <= w.right + 2; ++column)
        f(w.bottom + 1, column);
}

}  // namespace

const char* werrmsg()
{
    switch (werrno) {
    case W_NOERROR: return "No error";
    case W_ESCPRESS: return "Escape key was pressed";
    case W_ALLOCERR: return "Memory allocation error";
    case W_NOACTIVE: return "No active window";
    case W_STRLONG: return "String too long";
    case W_DOSERROR: return "DOS error";
    case W_NOMATCH: return "No files matched filespec";
    default: return "Unknown error";
    }
}

// The pointer goes into the vector, so opening or closing a window can invalidate it.
KitWindow* activeWindow() { return stack.empty() ? nullptr : &stack.back(); }

int wopen(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t boxType, uint8_t frameAttr,
          uint8_t interiorAttr)
{
    KitWindow w{top, left, bottom, right, 0, 0, {}, {}};
    readcur(&w.cursorRow, &w.cursorColumn);
    // Saving comes before any drawing, so a failed allocation leaves the screen and the stack as
    // they were. Cells off the screen are saved as 0, which keeps the positions in step.
    try {
        for (int16_t row = top; row <= bottom; ++row)
            for (int16_t column = left; column <= right; ++column)
                w.under.push_back(readcell(row, column));
        stack.push_back(std::move(w));
    } catch (const std::bad_alloc&) {
        werrno = W_ALLOCERR;
        return 0;
    }
    const Frame& f = frames[boxType == BoxDouble ? 1 : 0];
    printc(top, left, frameAttr, f.topLeft);
    printc(top, right, frameAttr, f.topRight);
    printc(bottom, left, frameAttr, f.bottomLeft);
    printc(bottom, right, frameAttr, f.bottomRight);
    fill_(top, left + 1, top, right - 1, f.horizontal, frameAttr);
    fill_(bottom, left + 1, bottom, right - 1, f.horizontal, frameAttr);
    fill_(top + 1, left, bottom - 1, left, f.vertical, frameAttr);
    fill_(top + 1, right, bottom - 1, right, f.vertical, frameAttr);
    fill_(top + 1, left + 1, bottom - 1, right - 1, ' ', interiorAttr);
    gotoxy_(top + 1, left + 1);
    werrno = W_NOERROR;
    return static_cast<int>(stack.size());
}

// Only the blink bit of a shaded cell's attribute survives.
void wshadow(uint8_t attr)
{
    KitWindow* w = activeWindow();
    if (!w) {
        werrno = W_NOACTIVE;
        return;
    }
    // A second pass would save the shadow's own cells as if they were the background. werrno keeps
    // its earlier value here.
    if (!w->shadowUnder.empty())
        return;
    forEachShadowCell(*w, [&](int16_t row, int16_t column) {
        uint16_t cell = readcell(row, column);
        w->shadowUnder.push_back(cell);
        printc(row, column, static_cast<uint8_t>(attr | ((cell >> 8) & 0x80)), static_cast<uint8_t>(cell));
    });
    werrno = W_NOERROR;
}

int wcenters(int16_t windowRow, uint8_t attr, const char* text)
{
    KitWindow* w = activeWindow();
    if (!w) {
        werrno = W_NOACTIVE;
        return werrno;
    }
    int16_t width = w->right - w->left - 1;
    auto length = static_cast<int16_t>(std::strlen(text));
    if (length > width) {
        werrno = W_STRLONG;
        return werrno;
    }
    // Each half is truncated by itself: 5 characters in 20 columns start at 10 - 2 = 8, leaving 8
    // columns before and 7 after.
    wprints(windowRow, width / 2 - length / 2, attr, text);
    werrno = W_NOERROR;
    return werrno;
}

void wprints(int16_t windowRow, int16_t windowColumn, uint8_t attr, const char* text)
{
    KitWindow* w = activeWindow();
    if (!w)
        return;
    int16_t row = w->top + 1 + windowRow;
    if (row >= w->bottom)
        return;
    // With a negative start column, the characters that fall on the left border or beyond it are
    // skipped; the text ends before the right border.
    for (int16_t column = w->left + 1 + windowColumn; *text && column < w->right; ++text, ++column)
        if (column > w->left)
            printc(row, column, attr, static_cast<uint8_t>(*text));
}

// The shadow goes first, then the window's own cells and the cursor come back.
int wclose()
{
    KitWindow* w = activeWindow();
    if (!w) {
        werrno = W_NOACTIVE;
        return werrno;
    }
    size_t i = 0;
    if (!w->shadowUnder.empty())
        forEachShadowCell(*w, [&](int16_t row, int16_t column) {
            uint16_t cell = w->shadowUnder[i++];
            printc(row, column, static_cast<uint8_t>(cell >> 8), static_cast<uint8_t>(cell));
        });
    i = 0;
    for (int16_t row = w->top; row <= w->bottom; ++row)
        for (int16_t column = w->left; column <= w->right; ++column) {
            uint16_t cell = w->under[i++];
            printc(row, column, static_cast<uint8_t>(cell >> 8), static_cast<uint8_t>(cell));
        }
    gotoxy_(w->cursorRow, w->cursorColumn);
    // Popped last, because w points into the stack and its saved cells and cursor are read until
    // here.
    stack.pop_back();
    werrno = W_NOERROR;
    return werrno;
}

void wcloseall()
{
    // Newest first, so that overlapping windows uncover what each one saved.
    while (activeWindow())
        wclose();
}
