// The composer and the frame pacer, with no display: the blink phase, when a
// frame is due, and pictures composed bit by bit that equal one made afresh.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/video/composer.h"
#include "platform/video/frame.h"
#include "platform/video/frame_pacer.h"
#include "platform/video/video.h"

namespace {

using video::Composer;
using video::FramePacer;
using video::TextPainter;

// Eight phases of 2/15 s make the VGA's blink: the cursor every 8 frames at 60 Hz.
TEST(BlinkPhase, FifteenPhasesInTwoSeconds)
{
    // nextUs is the first whole microsecond of the following phase. Phase 1 begins at 133'333.33,
    // so it is rounded up to 133'334.
    struct Case {
        int64_t nowUs, phase, nextUs;
    };
    const Case cases[] = {
        {0, 0, 133'334},
        {133'333, 0, 133'334},
        {133'334, 1, 266'667},
        {1'999'999, 14, 2'000'000},
        {2'000'000, 15, 2'133'334},
        {60'000'000, 450, 60'133'334},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextPainter::blinkPhase(c.nowUs), c.phase) << c.nowUs;
        EXPECT_EQ(TextPainter::nextBlinkUs(c.nowUs), c.nextUs) << c.nowUs;
        // Ties the two functions together: rounded down, nextBlinkUs would name a time still in
        // the old phase, and a frame drawn then would show no change.
        EXPECT_EQ(TextPainter::blinkPhase(c.nextUs), c.phase + 1) << c.nowUs;
    }
}

TEST(FramePacing, AtMostSixtyFramesASecondAndOnlyForAChange)
{
    FramePacer pacer;
    EXPECT_TRUE(pacer.due(0));
    EXPECT_EQ(pacer.nextFrameUs(0, true, INT64_MAX), 0) << "the first frame at once";
    EXPECT_EQ(pacer.nextFrameUs(0, false, INT64_MAX), INT64_MAX) << "nothing to show, nothing blinks";
    // The interval runs from the first time, not the second: 1'000'000 + 16'666 = 1'016'666,
    // whatever the frame took.
    pacer.presented(1'000'000, 1'002'000);
    EXPECT_FALSE(pacer.due(1'016'665));
    EXPECT_TRUE(pacer.due(1'016'666));
    EXPECT_EQ(pacer.nextFrameUs(1'005'000, true, INT64_MAX), 1'016'666) << "a change waits for the interval";
    EXPECT_EQ(pacer.nextFrameUs(1'050'000, true, INT64_MAX), 1'050'000) << "a later change goes at once";
    // The blink at 1'010'000 falls inside the interval and is put off to its end; the one at
    // 1'133'334 below falls after it and keeps its time.
    EXPECT_EQ(pacer.nextFrameUs(1'005'000, false, 1'010'000), 1'016'666) << "a blink waits for the interval";
    EXPECT_EQ(pacer.nextFrameUs(1'005'000, false, 1'133'334), 1'133'334) << "and otherwise comes on its time";
}

TEST(FramePacing, ACostlyFrameCountsAtOnceACheapOneSlowly)
{
    FramePacer pacer;
    // A frame's cost is the second time less the first. The first cost is taken whole.
    pacer.presented(0, 8'000);
    EXPECT_EQ(pacer.frameCostUs(), 8'000);
    // A frame of no cost lowers the estimate by only an eighth, from 8'000 to 7'000.
    pacer.presented(100'000, 100'000);
    EXPECT_EQ(pacer.frameCostUs(), 7'000);
    // 9'000 is above the estimate of 7'000, so it replaces it outright.
    pacer.presented(200'000, 209'000);
    EXPECT_EQ(pacer.frameCostUs(), 9'000);
}

// GoogleTest builds a new fixture for each test, so each begins with its own memory and a composer
// that has composed nothing.
class ComposerTest : public ::testing::Test {
protected:
    std::unique_ptr<video::Memory> memory = std::make_unique<video::Memory>();
    Composer composer;

    // What a composer that has seen nothing before makes of the memory now.
    std::vector<uint32_t> fresh(int64_t nowUs) const
    {
        auto other = std::make_unique<Composer>();
        other->compose(*memory, nowUs);
        return other->copy();
    }
    void write(int row, int column, uint8_t ch, uint8_t attr)
    {
        memory->cells[row][column] = {ch, attr};
        // The tests write the memory directly, so they must also raise the change count
        // themselves.
        ++memory->changes;
    }
};

TEST_F(ComposerTest, ComposedStepByStepEqualsComposedAfresh)
{
    memory->cursorStart = 0x20;  // hidden: no blink in the way
    // The low byte is 3n modulo 256, different for each n, so no two indices share a colour and a
    // pixel drawn with the wrong index shows up in the comparisons.
    for (int n = 0; n < 256; ++n)
        memory->palette[n] = 0x010203u * uint32_t(n);
    composer.compose(*memory, 0);

    // Cells are 9 by 16 pixels, so row 3, column 7 covers x 63 to 72 and y 48 to 64, right and
    // bottom exclusive.
    write(3, 7, 'A', 0x1E);
    video::PixelRect damage = composer.compose(*memory, 0);
    EXPECT_EQ(damage.left, 7 * 9);
    EXPECT_EQ(damage.top, 3 * 16);
    EXPECT_EQ(damage.right, 8 * 9);
    EXPECT_EQ(damage.bottom, 4 * 16);
    // Compares the whole picture, so a change missed outside the damage rectangle fails here too.
    EXPECT_EQ(composer.copy(), fresh(0));

    memory->graphics = true;
    memory->pixels[100][200] = 9;
    ++memory->changes;
    damage = composer.compose(*memory, 0);
    EXPECT_EQ(composer.width(), 640);
    EXPECT_EQ(damage.right - damage.left, 640) << "a switch of planes shows all of the new one";
    EXPECT_EQ(damage.bottom - damage.top, 480);
    EXPECT_EQ(composer.image()[100 * 640 + 200], 0xFF000000u | memory->palette[9]);
    EXPECT_EQ(composer.copy(), fresh(0));

    // Two distant pixels are reported as one rectangle around both: (10, 300) and (500, 310) give
    // 10 to 501 across and 300 to 311 down.
    memory->pixels[300][10] = 4;
    memory->pixels[310][500] = 5;
    ++memory->changes;
    damage = composer.compose(*memory, 0);
    EXPECT_EQ(damage.left, 10);
    EXPECT_EQ(damage.top, 300);
    EXPECT_EQ(damage.right, 501);
    EXPECT_EQ(damage.bottom, 311);
    EXPECT_EQ(composer.copy(), fresh(0));
    // No pixel changes here, only the colour that index 0 stands for.
    memory->palette[0] = 0xAAAAAA;
    ++memory->changes;
    damage = composer.compose(*memory, 0);
    EXPECT_EQ(damage.bottom - damage.top, 480) << "a new palette colours every row";
    EXPECT_EQ(composer.copy(), fresh(0));

    memory->graphics = false;
    write(24, 79, 0xDB, 0x8C);  // blinking
    composer.compose(*memory, 0);
    EXPECT_EQ(composer.copy(), fresh(0));
    // Only time has moved: 300'000 is in phase 2, and the change count is as it was, so the
    // composer must redraw the blinking cell because of the clock.
    composer.compose(*memory, 300'000);
    EXPECT_EQ(composer.copy(), fresh(300'000));
    // Without this the two comparisons above would also pass if nothing ever blinked.
    EXPECT_NE(fresh(0), fresh(300'000)) << "the blinking character blinked";
}

TEST_F(ComposerTest, PendingUntilComposedAndWhileTheCursorBlinks)
{
    EXPECT_TRUE(composer.pending(*memory, 0)) << "nothing composed yet";
    composer.compose(*memory, 0);
    // 100'000 is still in phase 0, the phase just composed.
    EXPECT_FALSE(composer.pending(*memory, 100'000));
    EXPECT_TRUE(composer.pending(*memory, 133'334)) << "the cursor's next phase";
    EXPECT_EQ(composer.nextChangeUs(100'000), 133'334);

    memory->cursorStart = 0x20;
    ++memory->changes;
    EXPECT_TRUE(composer.pending(*memory, 0));
    composer.compose(*memory, 0);
    // Ten seconds are 75 phases on, yet with the cursor hidden and no blinking cell the time alone
    // makes nothing pending.
    EXPECT_FALSE(composer.pending(*memory, 10'000'000)) << "nothing blinks";
    EXPECT_EQ(composer.nextChangeUs(0), INT64_MAX);

    // The change count is left alone on purpose: the switch by itself must make a frame pending.
    memory->graphics = true;
    EXPECT_TRUE(composer.pending(*memory, 0)) << "a switch of planes";
}

// A kept frame is the graphics plane through its palette, and its bytes are
// red, green, blue in that order, with alpha only when asked for.
TEST_F(ComposerTest, AKeptFrameAndItsBytes)
{
    memory->graphics = true;
    memory->palette[0] = 0x000000;
    memory->palette[5] = 0x123456;
    // Pixels are indexed row first, so this is x = 1 on the top row, the second pixel of the
    // frame.
    memory->pixels[0][1] = 5;
    ++memory->changes;
    video::Frame frame = video::frameOf(*memory);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    // ASSERT, because the checks below on single pixels mean little if the frame as a whole is
    // wrong.
    ASSERT_EQ(frame.pixels, fresh(0));
    EXPECT_EQ(frame.pixels[1], 0xFF123456u);

    // Two pixels are few enough to list byte by byte. Width and height still say 640 by 480, so
    // the number of bytes has to follow the pixels held: 2 × 3 = 6 without alpha, 2 × 4 = 8 with
    // it.
    frame.pixels.resize(2);
    EXPECT_EQ(video::rgbBytes(frame, false), (std::vector<uint8_t>{0, 0, 0, 0x12, 0x34, 0x56}));
    EXPECT_EQ(video::rgbBytes(frame, true), (std::vector<uint8_t>{0, 0, 0, 0xFF, 0x12, 0x34, 0x56, 0xFF}));
}

}  // namespace
