// Pixels, lines and rectangles, clipped at the screen's edges.
#include <cstring>
#include <vector>

#include "platform/graph/graphics.h"
#include "platform/video/video.h"
#include "support.h"

namespace {

class GraphDrawTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        setgraphmode(VGAHI);
        // Copied after the mode switch, so whatever setgraphmode does to the cells or the palette
        // is part of the baseline and only later drawing shows up as a difference.
        std::memcpy(cellsBefore, video::memory.cells, sizeof cellsBefore);
        std::memcpy(paletteBefore, video::memory.palette, sizeof paletteBefore);
    }

    // Nothing outside the graphics plane was written.
    void expectRestOfVideoUntouched()
    {
        EXPECT_EQ(std::memcmp(cellsBefore, video::memory.cells, sizeof cellsBefore), 0);
        EXPECT_EQ(std::memcmp(paletteBefore, video::memory.palette, sizeof paletteBefore), 0);
    }

    video::Cell cellsBefore[video::TextRows][video::TextColumns];
    uint32_t paletteBefore[256];
};

TEST_F(GraphDrawTest, PutPixelKeepsLowEightBitsAndIgnoresOffScreen)
{
    // The bottom-right corner is the last pixel on the screen; 0x123 loses the bits above its low
    // eight and leaves 0x23.
    putpixel(639, 479, 0x123);
    EXPECT_EQ(getpixel(639, 479), 0x23);
    for (auto [x, y] : std::vector<std::pair<int16_t, int16_t>>{{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-32768, 32767}})
        putpixel(x, y, 5);
    // The one lit pixel is the corner from above: an off-screen write that wrapped round or was
    // pulled back to the edge would light another.
    EXPECT_EQ(litPixels().size(), 1u);
    EXPECT_EQ(getpixel(-1, 0), 0);
    EXPECT_EQ(getpixel(640, 479), 0);
    expectRestOfVideoUntouched();
}

// One pixel per step of the longer axis, both end points included, either direction.
TEST_F(GraphDrawTest, LinesIncludeBothEndPoints)
{
    struct Case {
        int16_t x1, y1, x2, y2;
    };
    const Case cases[] = {
        {10, 10, 20, 10}, {10, 10, 10, 30},  {10, 10, 30, 30}, {10, 10, 30, 17},
        {30, 17, 10, 10}, {100, 50, 93, 90}, {5, 5, 5, 5},
    };
    for (auto c : cases) {
        cleardevice();
        line(c.x1, c.y1, c.x2, c.y2);
        Points points = litPixels();
        int length = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
        EXPECT_EQ(points.size(), static_cast<size_t>(length)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_TRUE(points.count({c.x1, c.y1}));
        EXPECT_TRUE(points.count({c.x2, c.y2}));
        for (auto [x, y] : points) {  // each pixel within half a pixel of the ideal line
            // How far along the longer axis the pixel lies, from 0 to 1. The differences keep
            // their signs, so a backwards line works too, and a single point takes 0 instead of
            // dividing by zero. On the line from (100,50) to (93,90), y = 70 gives t = 0.5 and an
            // ideal x of 96.5, so 96 and 97 both pass.
            double t = length == 1
                           ? 0.0
                           : (std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1) ? double(x - c.x1) / (c.x2 - c.x1)
                                                                             : double(y - c.y1) / (c.y2 - c.y1));
            EXPECT_LE(std::abs(c.x1 + t * (c.x2 - c.x1) - x), 0.5);
            EXPECT_LE(std::abs(c.y1 + t * (c.y2 - c.y1) - y), 0.5);
        }
    }
}

TEST_F(GraphDrawTest, LinesAreClippedPerPixelAcrossTheWholeIntRange)
{
    line(-100, 50, 700, 50);
    Points expected;
    for (int x = 0; x < 640; ++x)
        expected.insert({x, 50});
    EXPECT_EQ(litPixels(), expected);

    cleardevice();
    // Each axis spans 65535, more than int16_t holds, so a difference kept in 16 bits would go
    // wrong here.
    line(-32768, -32768, 32767, 32767);  // the diagonal through the top-left corner
    expected.clear();
    for (int k = 0; k < 480; ++k)
        expected.insert({k, k});
    EXPECT_EQ(litPixels(), expected);

    cleardevice();
    // This line and the next stay beside the screen for their whole length, though their y ranges
    // cross it.
    line(-5, -5, -5, 600);
    line(700, -32768, 32767, 200);
    EXPECT_TRUE(litPixels().empty());
    expectRestOfVideoUntouched();
}

TEST_F(GraphDrawTest, ThickLinesAreThreePixelsAcrossTheMinorAxis)
{
    setlinestyle(0, 0, 3);
    line(10, 10, 20, 10);
    // Eleven steps along x, each three pixels high; the ends are not lengthened, so (9,10) stays
    // dark.
    EXPECT_EQ(litPixels().size(), 33u);
    EXPECT_EQ(getpixel(10, 9), 15);
    EXPECT_EQ(getpixel(20, 11), 15);
    EXPECT_EQ(getpixel(9, 10), 0);

    cleardevice();
    line(50, 10, 52, 30);  // steep: widened along x
    // 21 rows of three pixels; the thickness set above outlasts cleardevice.
    EXPECT_EQ(litPixels().size(), 63u);
    EXPECT_EQ(getpixel(49, 10), 15);
    EXPECT_EQ(getpixel(51, 10), 15);
    EXPECT_EQ(getpixel(50, 9), 0);
}

TEST_F(GraphDrawTest, RectangleIsTheOutlineThroughItsCorners)
{
    rectangle(100, 100, 200, 150);
    Points expected;
    for (int x = 100; x <= 200; ++x)
        expected.insert({x, 100}), expected.insert({x, 150});
    for (int y = 100; y <= 150; ++y)
        expected.insert({100, y}), expected.insert({200, y});
    EXPECT_EQ(litPixels(), expected);

    cleardevice();
    rectangle(200, 150, 100, 100);  // corners given the other way round
    EXPECT_EQ(litPixels(), expected);
}

// The band of pixels within one pixel of the ideal outline, the same every time,
// so drawing it again in colour 0 leaves a blank screen.
TEST_F(GraphDrawTest, ThickRectangleCoversTheSamePixelsEveryTimeAndErasesExactly)
{
    struct Case {
        int16_t left, top, right, bottom;
    };
    // clang-format off
    const Case cases[] = {
        {319, 239, 319, 239},        // half-side 0: a 3x3 dot
        {300, 220, 338, 258},        {0, 0, 639, 479},
        {-20, -20, 659, 499},        // wholly around the screen
        {-100, 200, 100, 300},       {600, -10, 700, 20},
        {-32768, -32768, 32767, 32767}, {219, 139, 419, 339},
    };
    // clang-format on
    setlinestyle(0, 0, 3);
    for (auto c : cases) {
        cleardevice();
        // Set on each pass, because the erasing at the end of the last one left colour 0 in force.
        setcolor(30);
        rectangle(c.left, c.top, c.right, c.bottom);
        Points once = litPixels();

        Points expected;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The band runs from one pixel outside each edge to one inside. The sums are made
                // in int, so -32768 - 1 does not wrap. For (0,0)-(639,479) the outermost pixel is
                // clipped and a frame two wide remains; for the single point hollow is never true,
                // which leaves the 3x3 dot.
                bool inside = x >= c.left - 1 && x <= c.right + 1 && y >= c.top - 1 && y <= c.bottom + 1;
                bool hollow = x >= c.left + 2 && x <= c.right - 2 && y >= c.top + 2 && y <= c.bottom - 2;
                if (inside && !hollow)
                    expected.insert({x, y});
            }
        EXPECT_EQ(once, expected) << c.left << "," << c.top;

        // The same colour again must change nothing; drawing by exclusive or would blank the band
        // here.
        rectangle(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(litPixels(), once);
        setcolor(0);
        rectangle(c.left, c.top, c.right, c.bottom);
        EXPECT_TRUE(litPixels().empty()) << c.left << "," << c.top;
    }
    expectRestOfVideoUntouched();
}

}  // namespace
