// The model of the speaker's timeline against the speaker itself: after every
// record the model's clock and what it says sounds are what mbeep and the
// waits after it left on the machine.
#include <string>
#include <vector>

#include "music/musiclib.h"
#include "music/timeline.h"
#include "platform/console/console.h"
#include "support.h"

namespace {

struct Run {
    const char* what;
    std::vector<SOUNDREC> sounds;
};

class ToneTimelineTest : public MachineTest, public ::testing::WithParamInterface<Run> {
protected:
    // The divisor the speaker was last given, 0 when silent.
    uint32_t speakerNow() const { return machine.speakerChanges.empty() ? 0 : machine.speakerChanges.back().divisor; }
};

TEST_P(ToneTimelineTest, TheModelIsWhatTheSpeakerDoes)
{
    music::ToneTimeline model;
    const std::vector<SOUNDREC>& sounds = GetParam().sounds;
    for (size_t i = 0; i < sounds.size(); ++i) {
        const SOUNDREC& s = sounds[i];
        EXPECT_EQ(model.gapBefore(s.frequency), static_cast<uint16_t>(lastfreq) == s.frequency ? 10 : 0)
            << "before record " << i;
        playrecord(s);
        model.play(s);
        EXPECT_EQ(model.atMs() * 1000, console::machineTimeUs() - startUs) << "after record " << i;
        EXPECT_EQ(model.sounding() ? console::timerCount(model.sounding()) : 0, speakerNow()) << "after record " << i;
        EXPECT_EQ(model.lastFrequency(), static_cast<uint16_t>(lastfreq)) << "after record " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, ToneTimelineTest, ::testing::Values(
    Run{"TonesRunIntoEachOther", {{440, 300, 0}, {466, 300, 0}}},
    Run{"ARepeatGetsItsGap", {{440, 300, 0}, {440, 300, 0}}},
    Run{"ARestRingsTheToneOnAndTheSameToneAfterItHasNoGap", {{440, 300, 0}, {0, 200, 0}, {440, 100, 0}}},
    Run{"ASecondRestSilences", {{440, 300, 0}, {0, 200, 0}, {0, 200, 0}, {466, 50, 0}}},
    Run{"AFirstRestSilencesASilentSpeaker", {{0, 100, 0}, {440, 100, 0}}},
    Run{"EighteenHertzRingsOnNineteenSounds", {{440, 100, 0}, {18, 100, 0}, {19, 100, 0}, {19, 0, 0}}},
    Run{"EndDelaysAreSpentWithTheToneOn", {{440, 0, 300}, {0, 0, 250}, {440, 65535, 65535}}},
    Run{"ZeroLengths", {{440, 0, 0}, {440, 0, 0}, {0, 0, 0}, {0, 0, 0}}}),
    [](const ::testing::TestParamInfo<Run>& info) { return std::string(info.param.what); });
// clang-format on

}  // namespace
