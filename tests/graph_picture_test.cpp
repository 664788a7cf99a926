// Text pictures: only "X" lights, always in colour 8, clipped at every edge.
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/graph.h"
#include "platform/graph/graphics.h"
#include "platform/video/video.h"
#include "support.h"

namespace {

class GraphPictureTest : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        setgraphmode(VGAHI);
    }
};

const char* const block[3] = {"XXX", "XXX", "XXX"};

TEST_F(GraphPictureTest, OnlyUpperCaseXLightsAlwaysInColourEightOverWhatIsThere)
{
    const char* const picture[2] = {"X xYX", ".X\tXZ"};
    for (int x = 10; x < 15; ++x)
        for (int y = 20; y < 22; ++y)
            putpixel(static_cast<int16_t>(x), static_cast<int16_t>(y), 3);
    // A colour other than 8, to show that putpicture does not draw in the current one.
    setcolor(12);
    putpicture(10, 20, picture, 2, 5);
    // Each character takes one column, the tab too: in "X xYX" the outer two turn 8, while the
    // space, x and Y leave the 3 beneath, giving 83338.
    const char* const expected[2] = {"83338", "38383"};  // the colour each pixel ends up in
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(getpixel(static_cast<int16_t>(10 + c), static_cast<int16_t>(20 + r)), expected[r][c] - '0')
                << r << "," << c;
    // The ten pixels of the 5 by 2 patch were lit beforehand, so a count of ten means nothing was
    // drawn outside it.
    EXPECT_EQ(litPixels().size(), 10u);

    putpicture(10, 20, picture, 2, 5);  // a second time changes nothing
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(getpixel(static_cast<int16_t>(10 + c), static_cast<int16_t>(20 + r)), expected[r][c] - '0');
}

TEST_F(GraphPictureTest, ClippedAtEveryEdge)
{
    struct Case {
        int16_t x, y;
    };
    const Case cases[] = {
        {-1, -1}, {-2, 100}, {638, 478}, {639, 0},         {300, -2},      {300, 479},
        {-3, 5},  {640, 5},  {5, 480},   {-32768, -32768}, {32767, 32767}, {32767, 0},
    };
    for (auto c : cases) {
        cleardevice();
        // At (-1,-1) the 2x2 pixels from (0,0) remain, at (639,0) a single column, at (-3,5)
        // nothing. The expected set is worked out in int, since 32767 + 3 does not fit in int16_t.
        putpicture(c.x, c.y, block, 3, 3);
        Points expected;
        for (int y = c.y; y < c.y + 3; ++y)
            for (int x = c.x; x < c.x + 3; ++x)
                if (x >= 0 && x < 640 && y >= 0 && y < 480)
                    expected.insert({x, y});
        EXPECT_EQ(litPixels(), expected) << c.x << "," << c.y;
    }
    for (int y = 0; y < 25; ++y)  // nothing spilled into the text cells
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(video::memory.cells[y][x].ch, ' ');
}

TEST_F(GraphPictureTest, NoRowsOrNoColumnsDrawNothing)
{
    for (auto [rows, columns] :
         std::vector<std::pair<int16_t, int16_t>>{{0, 3}, {3, 0}, {-1, 3}, {3, -5}, {-32768, -32768}}) {
        putpicture(10, 10, block, rows, columns);
        EXPECT_TRUE(litPixels().empty()) << rows << "x" << columns;
    }
    // Rows come before columns in the call: two rows of one column give a vertical pair, where the
    // other order would give a horizontal one.
    putpicture(10, 10, block, 2, 1);
    EXPECT_EQ(litPixels(), (Points{{10, 10}, {10, 11}}));
}

// Each row lives in an allocation of exactly its own length, so a read past its
// terminator is caught by the address sanitizer.
TEST_F(GraphPictureTest, ShortRowsAreNotReadPastTheirEnd)
{
    // Owns the text of the rows; growing this vector moves the pointers, not the characters, so
    // the addresses in rows stay valid.
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<const char*> rows;
    for (const char* text : {"X", "", "XX X", "  X"}) {
        size_t size = std::strlen(text) + 1;
        storage.push_back(std::make_unique<char[]>(size));
        std::memcpy(storage.back().get(), text, size);
        rows.push_back(storage.back().get());
    }
    // Six columns are more than any row has. The empty row lights nothing yet still takes up y =
    // 1, so "XX X" lands at y = 2.
    putpicture(0, 0, rows.data(), 4, 6);
    EXPECT_EQ(litPixels(), (Points{{0, 0}, {0, 2}, {1, 2}, {3, 2}, {2, 3}}));
}

}  // namespace
