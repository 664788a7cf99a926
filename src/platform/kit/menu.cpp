// The pop-up menu: a framed window of items with a highlight bar, run by keys
// until Escape. Each chosen item's select function runs with the menu still shown.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "platform/console/console.h"
#include "platform/kit/kit.h"
#include "platform/kit/windows.h"
#include "platform/text/text.h"

namespace {

struct MenuItem {
    int16_t row, column;  // window row and column of the item's line
    std::string text;
    char selectChar;
    int16_t id;
    void (*select)();
};

struct Menu {
    int16_t top, left, bottom, right, boxType;
    uint8_t frameAttr, interiorAttr;
    void (*open)();
    std::vector<MenuItem> items;
    int16_t initialId = 0;
    int16_t barWidth = 0, textPos = 0;
    uint8_t textAttr = 0, selectCharAttr = 0, barAttr = 0;
    void (*dropped)(const char*) = nullptr;
};

// The menu being defined; wmenuget takes it over and releases it when it ends.
Menu defining;

int16_t interiorWidth(const Menu& m) { return m.right - m.left - 1; }

// An item's line runs for the bar width, cut to what is left of the interior
// from the item's column.
int16_t lineWidth(const Menu& m, const MenuItem& item)
{
    return std::min<int16_t>(m.barWidth, interiorWidth(m) - item.column);
}

// Draws one item's line, under the bar or not, and leaves the cursor at its
// first column.
void drawItem(const Menu& m, const MenuItem& item, bool underBar)
{
    int16_t row = m.top + 1 + item.row;
    int16_t first = m.left + 1 + item.column;
    int16_t width = lineWidth(m, item);
    std::string line(static_cast<size_t>(width > 0 ? width : 0), ' ');
    int16_t selectAt = -1;
    for (size_t i = 0; i < item.text.size() && m.textPos + i < line.size(); ++i) {
        line[m.textPos + i] = item.text[i];
        if (selectAt < 0 && item.text[i] == item.selectChar)
            selectAt = static_cast<int16_t>(m.textPos + i);
    }
    for (int16_t i = 0; i < width; ++i) {
        uint8_t attr = underBar ? m.barAttr : i == selectAt ? m.selectCharAttr : m.textAttr;
        printc(row, first + i, attr, static_cast<uint8_t>(line[i]));
    }
    gotoxy_(row, first);
}

// The item a letter chooses: the first after the bar, wrapping round and ending
// with the bar's own, whose selection character matches in upper case.
int findByLetter(const Menu& m, int bar, uint8_t ch)
{
    int count = static_cast<int>(m.items.size());
    for (int step = 1; step <= count; ++step) {
        int i = (bar + step) % count;
        if (std::toupper(static_cast<unsigned char>(m.items[i].selectChar)) == std::toupper(ch))
            return i;
    }
    return -1;
}

// The item whose line the pointer is on, or -1.
int itemAt(const Menu& m, const PointerEvent& p)
{
    for (size_t i = 0; i < m.items.size(); ++i) {
        const MenuItem& item = m.items[i];
        int16_t first = m.left + 1 + item.column;
        if (p.y == m.top + 1 + item.row && p.x >= first && p.x < first + lineWidth(m, item))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// Starts the definition of a new menu with its window.
void wmenubeg(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t boxType, uint8_t frameAttr,
              uint8_t interiorAttr, void (*open)())
{
    defining = Menu{top, left, bottom, right, boxType, frameAttr, interiorAttr, open, {}};
    werrno = W_NOERROR;
}

// Adds an item; flags, hot key and help category are not used by this kit.
void wmenuitem(int16_t windowRow, int16_t windowColumn, const char* text, char selectChar, int16_t id,
               int16_t /*flags*/, void (*select)(), uint16_t /*hotKey*/, int16_t /*help*/)
{
    defining.items.push_back({windowRow, windowColumn, text, selectChar, id, select});
    werrno = W_NOERROR;
}

// Ends the definition with the bar's start, the look of the items and the bar.
// The menu type is always run as a vertical pop-up menu.
void wmenuend(int16_t initialId, int16_t /*menuType*/, int16_t barWidth, int16_t textPos, uint8_t textAttr,
              uint8_t selectCharAttr, uint8_t /*unselectableAttr*/, uint8_t barAttr)
{
    defining.initialId = initialId;
    defining.barWidth = std::min<int16_t>(barWidth, interiorWidth(defining));
    defining.textPos = textPos;
    defining.textAttr = textAttr;
    defining.selectCharAttr = selectCharAttr;
    defining.barAttr = barAttr;
    werrno = W_NOERROR;
}

void kit::setMenuDropHandler(void (*dropped)(const char* path)) { defining.dropped = dropped; }

// Runs the menu defined last. Chosen items run their select function and the
// menu goes on; only Escape (or a window that cannot open) ends it, with -1.
// The pointer does what the keys do: a click on an item chooses it as its
// letter does, the wheel moves the bar as Up and Down do, the secondary
// button is Escape.
int wmenuget()
{
    Menu m = std::move(defining);
    defining = Menu{};
    if (!wopen(m.top, m.left, m.bottom, m.right, m.boxType, m.frameAttr, m.interiorAttr))
        return -1;
    if (m.open)
        m.open();

    int count = static_cast<int>(m.items.size());
    int bar = 0;
    for (int i = 0; i < count; ++i) {
        drawItem(m, m.items[i], false);
        if (m.items[i].id == m.initialId)
            bar = i;
    }
    if (count > 0)
        drawItem(m, m.items[bar], true);

    auto moveBar = [&](int to) {
        drawItem(m, m.items[bar], false);
        bar = to;
        drawItem(m, m.items[bar], true);
    };
    for (;;) {
        std::string path;
        PointerEvent pointer;
        int key = console::readInput(pointer, m.dropped ? &path : nullptr);
        if (key == console::DroppedFile) {
            m.dropped(path.c_str());
            continue;
        }
        auto ch = static_cast<uint8_t>(key & 0xFF);
        auto code = static_cast<uint8_t>(key >> 8);
        bool pointed = key == console::PointerInput;
        if (pointed ? isPress(pointer, PointerButton::Secondary) : ch == 27) {
            wclose();
            werrno = W_ESCPRESS;
            return -1;
        }
        if (count == 0)
            continue;
        int chosen = -1;
        if (pointed) {
            if (!pointerWithin(pointer, m.top, m.left, m.bottom, m.right))
                continue;
            if (pointer.kind == PointerEvent::Wheel)
                moveBar(((bar + pointer.wheel) % count + count) % count);
            else if (isPress(pointer, PointerButton::Primary))
                chosen = itemAt(m, pointer);
        } else if (ch == 13) {
            chosen = bar;
        } else if (ch == 0 || ch == 0xE0) {
            if (code == scan::Down)
                moveBar((bar + 1) % count);
            else if (code == scan::Up)
                moveBar((bar + count - 1) % count);
            else if (code == scan::Home)
                moveBar(0);
            else if (code == scan::End)
                moveBar(count - 1);
        } else {
            chosen = findByLetter(m, bar, ch);
        }
        if (chosen < 0)
            continue;
        moveBar(chosen);
        if (m.items[bar].select)
            m.items[bar].select();
    }
}
