// The settings of the graphics mode: defaults on entry, palette, colours.
#include <cstdlib>

#include "platform/graph/graphics.h"
#include "platform/video/video.h"
#include "support.h"

namespace {

// Puts the machine in VGAHI graphics mode before each test. The base class's SetUp runs first,
// since setgraphmode acts on the machine it prepares. The tests can therefore draw at once and
// start from the mode's default settings.
class GraphSettingsTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        setgraphmode(VGAHI);
    }
};

TEST_F(GraphSettingsTest, EnteringTheModeClearsAndResetsEverySetting)
{
    // Colour, line style, palette entry 0 and pixels are all moved off their defaults. Entering
    // the same mode a second time must then undo the lot, even though the mode itself does not
    // change.
    setcolor(3);
    setlinestyle(0, 0, 3);
    setbkcolor(7);
    line(0, 0, 639, 479);
    setgraphmode(VGAHI);

    for (auto& row : video::memory.pixels)
        for (uint8_t p : row)
            ASSERT_EQ(p, 0);
    EXPECT_EQ(video::memory.palette[0], 0x000000u);
    line(10, 10, 20, 10);  // colour 15, one pixel wide
    EXPECT_EQ(getpixel(10, 10), 15);
    EXPECT_EQ(getpixel(20, 10), 15);
    EXPECT_EQ(getpixel(15, 9), 0);
    EXPECT_EQ(getpixel(15, 11), 0);
}

TEST_F(GraphSettingsTest, DefaultPaletteIsTheVgaOneThenDistinctBrightColours)
{
    const uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(video::memory.palette[n], vga[n]) << n;

    // Shifting binds tighter than masking, so this moves the wanted byte down and then isolates
    // it: 0xAA5500 with shift 16 gives 0xAA, with shift 8 gives 0x55. The int result lets the
    // differences below go negative before std::abs.
    auto channel = [](uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); };
    for (int n = 16; n < 256; ++n) {
        uint32_t c = video::memory.palette[n], prev = video::memory.palette[n - 1];
        int brightest = std::max({channel(c, 16), channel(c, 8), channel(c, 0)});
        EXPECT_GE(brightest, 0xC0) << n;  // stands out on black
        int distance = 0;
        for (int shift : {16, 8, 0})
            distance += std::abs(channel(c, shift) - channel(prev, shift));
        // The distance is the sum of the three channel differences, and entry 16 is measured
        // against white, entry 15. From 0xFFFFFF, a colour of 0xFFFF7F is exactly 128 away and
        // would just pass.
        EXPECT_GE(distance, 128) << n;  // unlike its neighbour
    }
}

TEST_F(GraphSettingsTest, BackgroundColourIsPaletteEntryZero)
{
    putpixel(5, 5, 4);
    // The background is shown by copying colour 7's default, 0xAAAAAA, into entry 0. No pixel is
    // rewritten, so an empty one still reads 0.
    setbkcolor(7);
    EXPECT_EQ(video::memory.palette[0], 0xAAAAAAu);
    EXPECT_EQ(getpixel(5, 5), 4);
    EXPECT_EQ(getpixel(6, 5), 0);
}

TEST_F(GraphSettingsTest, ClearDeviceKeepsTheSettings)
{
    setcolor(9);
    setlinestyle(0, 0, 3);
    setbkcolor(1);
    putpixel(100, 100, 12);
    cleardevice();
    EXPECT_EQ(getpixel(100, 100), 0);
    EXPECT_EQ(video::memory.palette[0], 0x0000AAu);
    line(50, 50, 60, 50);
    EXPECT_EQ(getpixel(55, 49), 9);  // still thick, still colour 9
    EXPECT_EQ(getpixel(55, 51), 9);
}

TEST_F(GraphSettingsTest, DrawingColourKeepsTheLowEightBits)
{
    // Only the low byte survives: 286 is 0x11E, which leaves 0x1E or 30, and -1 has all bits set,
    // which leaves 255.
    const std::pair<int16_t, uint8_t> cases[] = {{8, 8}, {30, 30}, {255, 255}, {256, 0}, {256 + 30, 30}, {-1, 255}};
    for (auto [color, shown] : cases) {
        setcolor(color);
        line(0, 0, 0, 0);
        EXPECT_EQ(getpixel(0, 0), shown) << color;
    }
}

TEST_F(GraphSettingsTest, OnlyThicknessThreeIsThick)
{
    for (int16_t thickness : {0, 2, 4, -3}) {
        // Without this, a row left by an earlier thickness could be mistaken for the current
        // one's.
        cleardevice();
        setlinestyle(0, 0, thickness);
        line(10, 10, 20, 10);
        EXPECT_EQ(getpixel(15, 11), 0) << thickness;
    }
}

}  // namespace
