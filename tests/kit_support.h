// For the kit's tests: a headless host that takes a picture of the screen each
// time the program blocks for a key. Keys pressed one millisecond apart arrive
// one per wait, so shots[k] is the screen after the program has acted on k keys.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/host/host.h"
#include "platform/text/text.h"
#include "support.h"

struct Shot {
    TextScreen cells;
    int16_t cursorRow, cursorColumn;

    uint8_t ch(int16_t row, int16_t column) const { return cells[row * ScreenColumns + column] & 0xFF; }
    uint8_t attr(int16_t row, int16_t column) const { return cells[row * ScreenColumns + column] >> 8; }
    std::string text(int16_t row, int16_t column, int16_t length) const
    {
        std::string s;
        for (int16_t c = column; c < column + length; ++c)
            s += static_cast<char>(ch(row, c));
        return s;
    }
};

inline Shot takeShot()
{
    Shot shot;
    shot.cells = textScreen();
    readcur(&shot.cursorRow, &shot.cursorColumn);
    return shot;
}

class WatchedHost : public host::HeadlessHost {
public:
    std::vector<Shot> shots;
    int64_t nextKeyUs = 0;

    void waitForInput() override
    {
        shots.push_back(takeShot());
        HeadlessHost::waitForInput();
    }
    void press(uint8_t ch, uint8_t scanCode)
    {
        nextKeyUs += 1000;
        key(ch, scanCode, nextKeyUs);
    }
    // A character as keyboard::typed types it, a millisecond after the step before.
    void press(char c)
    {
        nextKeyUs += 1000;
        type({&c, 1}, nextKeyUs);
    }
    // A pointer event a millisecond after the step before, as a key comes.
    void pointer(host::PointerEvent event)
    {
        nextKeyUs += 1000;
        point(event, nextKeyUs);
    }
};

// Pointer events at a cell: column x, row y.
inline host::PointerEvent click(int16_t x, int16_t y, keyboard::PointerButton button = keyboard::PointerButton::Primary)
{
    return {host::PointerEvent::Press, button, x, y, 0};
}
inline host::PointerEvent release(int16_t x, int16_t y)
{
    return {host::PointerEvent::Release, keyboard::PointerButton::Primary, x, y, 0};
}
inline host::PointerEvent wheel(int16_t x, int16_t y, int16_t steps)
{
    return {host::PointerEvent::Wheel, keyboard::PointerButton::Primary, x, y, steps};
}
inline host::PointerEvent rightClick(int16_t x, int16_t y) { return click(x, y, keyboard::PointerButton::Secondary); }

// A MachineTest whose host is the watched one.
class WatchedTest : public MachineTest {
protected:
    WatchedHost watch;

    void SetUp() override
    {
        MachineTest::SetUp();
        watch.clockUs = watch.nextKeyUs = machine.clockUs;
        host::install(&watch);
    }
    // The whole screen as one value, to compare before and after.
    static std::array<uint16_t, ScreenRows * ScreenColumns> screen() { return takeShot().cells; }
};
