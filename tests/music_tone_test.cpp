/*
 * Plays tones and rests through mbeep on the headless machine and compares the recorded speaker
 * changes, each a time and a divisor with 0 for silence, with schedules worked out by hand. Times
 * count from startUs in machine time. The last frequency given to mbeep carries over from call to
 * call, so the order of calls decides where gaps fall.
 */
#include <vector>

#include "music/musiclib.h"
#include "platform/console/console.h"
#include "support.h"

namespace {

using Change = host::HeadlessHost::SpeakerChange;

// Whole-number division truncates, as 1193181 / 440 gives 2711; hz must not be 0.
uint32_t divisor(uint16_t hz) { return 1193181 / hz; }

class ToneTest : public MachineTest {
protected:
    int64_t at(int64_t ms) const { return startUs + ms * 1000; }
    int64_t elapsedMs() { return (console::machineTimeUs() - startUs) / 1000; }
};

TEST_F(ToneTest, TonesRunIntoEachOther)
{
    mbeep(440, 300);
    mbeep(466, 300);
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(0), divisor(440)}, {at(300), divisor(466)}}));
    EXPECT_EQ(elapsedMs(), 600);
}

TEST_F(ToneTest, RepeatedFrequencyGetsTenMillisecondsOfSilence)
{
    mbeep(440, 300);
    mbeep(440, 300);
    EXPECT_EQ(machine.speakerChanges,
              (std::vector<Change>{{at(0), divisor(440)}, {at(300), 0}, {at(310), divisor(440)}}));
    EXPECT_EQ(elapsedMs(), 610);
}

TEST_F(ToneTest, RestsLetATonePassOrSilenceIt)
{
    // The first rest rings the tone on; the second repeats frequency 0 and silences it.
    mbeep(440, 300);
    mbeep(0, 200);
    mbeep(0, 200);
    mbeep(440, 100);
    // The repeated 0 switches off at 300 + 200 = 500, then takes a 10 ms gap and its own 200 ms,
    // so 440 returns at 710.
    EXPECT_EQ(machine.speakerChanges,
              (std::vector<Change>{{at(0), divisor(440)}, {at(500), 0}, {at(710), divisor(440)}}));
    EXPECT_EQ(elapsedMs(), 810);
}

TEST_F(ToneTest, ToneRestToneIsOneUnbrokenTone)
{
    mbeep(440, 100);
    mbeep(0, 100);
    mbeep(440, 100);
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(0), divisor(440)}, {at(200), divisor(440)}}));
}

TEST_F(ToneTest, EighteenHertzIsARestNineteenATone)
{
    mbeep(18, 100);
    EXPECT_TRUE(machine.speakerChanges.empty());
    mbeep(19, 100);
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(100), divisor(19)}}));
}

TEST_F(ToneTest, FirstRestOfTheProgramSwitchesOffAndWaits)
{
    mbeep(0, 50);
    EXPECT_EQ(machine.speakerChanges, (std::vector<Change>{{at(0), 0}}));
    EXPECT_EQ(elapsedMs(), 60);
}

TEST_F(ToneTest, LastFrequencyOutlivesNosound)
{
    mbeep(440, 0);
    EXPECT_EQ(elapsedMs(), 0) << "length 0 returns at once, sounding";
    nosound();
    mbeep(440, 100);
    // The same 440 after nosound still counts as a repeat: mbeep switches off again at 0 and waits
    // 10 ms.
    EXPECT_EQ(machine.speakerChanges,
              (std::vector<Change>{{at(0), divisor(440)}, {at(0), 0}, {at(0), 0}, {at(10), divisor(440)}}));
}

}  // namespace
