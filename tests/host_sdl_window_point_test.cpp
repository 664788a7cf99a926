/*
 * Checks how a pointer position in the window is turned into a place on the emulated screen. Each
 * row of one table gives a window size, its size in real pixels and a position, along with the
 * graphics pixel and the text cell expected there. The same function answers both, chosen by its
 * last argument, and gives no value when the position misses the picture.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/host/sdl/window_point.h"

namespace {

using host::sdl::windowPoint;
using video::ScreenPoint;

// The position is in window units, the same as windowWidth and windowHeight. On a high-density
// display the pixel size is larger than the window size, so the two must not be mixed.
struct Case {
    const char* name;
    int windowWidth, windowHeight, pixelWidth, pixelHeight;
    int x, y;
    std::optional<ScreenPoint> graphics, text;  // the plane's pixel, and the cell
};

TEST(SdlWindowPoint, PlacesThePointerOnTheScreenWhateverTheWindow)
{
    const std::nullopt_t none = std::nullopt;
    // The picture keeps a 4:3 shape and is centred. In 1366x768 it is 1024 wide, leaving bars of
    // (1366 - 1024) / 2 = 171, so its columns run from 171 to 1194. In 800x700 it is 600 high and
    // fills rows 50 to 649. A text row is 480 / 25 = 19.2 pixels high; pixel row 19 counts as the
    // second text row because most of it lies beyond 19.2.
    const Case cases[] = {
        {"1x, the first pixel", 640, 480, 640, 480, 0, 0, ScreenPoint{0, 0}, ScreenPoint{0, 0}},
        {"1x, the last pixel", 640, 480, 640, 480, 639, 479, ScreenPoint{639, 479}, ScreenPoint{79, 24}},
        {"1x, a cell is 8 by 19.2 pixels", 640, 480, 640, 480, 7, 19, ScreenPoint{7, 19}, ScreenPoint{0, 1}},
        {"1x, the next cell across", 640, 480, 640, 480, 8, 18, ScreenPoint{8, 18}, ScreenPoint{1, 0}},
        {"2x, the last pixel", 1280, 960, 1280, 960, 1279, 959, ScreenPoint{639, 479}, ScreenPoint{79, 24}},
        {"2x, a plane pixel is two", 1280, 960, 1280, 960, 3, 2, ScreenPoint{1, 1}, ScreenPoint{0, 0}},
        {"2x, the second cell", 1280, 960, 1280, 960, 16, 38, ScreenPoint{8, 19}, ScreenPoint{1, 1}},
        {"3x, three pixels a plane pixel", 1920, 1440, 1920, 1440, 2, 3, ScreenPoint{0, 1}, ScreenPoint{0, 0}},
        {"3x, the middle", 1920, 1440, 1920, 1440, 960, 720, ScreenPoint{320, 240}, ScreenPoint{40, 12}},
        {"3x, the last pixel", 1920, 1440, 1920, 1440, 1919, 1439, ScreenPoint{639, 479}, ScreenPoint{79, 24}},
        {"fullscreen, the bar on the left", 1366, 768, 1366, 768, 170, 300, none, none},
        {"fullscreen, the picture's first column", 1366, 768, 1366, 768, 171, 0, ScreenPoint{0, 0}, ScreenPoint{0, 0}},
        {"fullscreen, the middle", 1366, 768, 1366, 768, 683, 384, ScreenPoint{320, 240}, ScreenPoint{40, 12}},
        {"fullscreen, its last column", 1366, 768, 1366, 768, 1194, 767, ScreenPoint{639, 479}, ScreenPoint{79, 24}},
        {"fullscreen, the bar on the right", 1366, 768, 1366, 768, 1195, 100, none, none},
        {"a tall window, the bar above", 800, 700, 800, 700, 400, 49, none, none},
        {"a tall window, the first row", 800, 700, 800, 700, 400, 50, ScreenPoint{320, 0}, ScreenPoint{40, 0}},
        {"a tall window, the bar below", 800, 700, 800, 700, 400, 650, none, none},
        {"beyond the window", 640, 480, 640, 480, 640, -1, none, none},
        {"high density: twice the pixels", 640, 480, 1280, 960, 639, 479, ScreenPoint{639, 479}, ScreenPoint{79, 24}},
        {"high density, the middle", 640, 480, 1280, 960, 320, 240, ScreenPoint{320, 240}, ScreenPoint{40, 12}},
        {"a window of no size", 0, 0, 0, 0, 0, 0, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // True asks for a pixel of the 640x480 plane, false for a cell of the 80x25 text screen.
        EXPECT_EQ(windowPoint(c.x, c.y, c.windowWidth, c.windowHeight, c.pixelWidth, c.pixelHeight, true), c.graphics);
        EXPECT_EQ(windowPoint(c.x, c.y, c.windowWidth, c.windowHeight, c.pixelWidth, c.pixelHeight, false), c.text);
    }
}

}  // namespace
