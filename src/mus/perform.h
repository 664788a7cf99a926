// A presentation's run of the sound table, played on a virtual clock: the same
// mbeep and waits the viewer uses, with the speaker's changes recorded instead
// of heard and no time spent.
#pragma once
#include <cstdint>
#include <vector>

#include "music/musiclib.h"
#include "platform/host/headless/headless_host.h"

namespace mus {

struct Performance {
    std::vector<host::HeadlessHost::SpeakerChange> changes;  // times from the start
    int64_t lengthUs = 0;                                    // until the final nosound
};

// Plays every record as the presentations do, mbeep(frequency, time) then
// delay(end_delay), and silences the speaker at the end.
Performance perform(const std::vector<SOUNDREC>& sounds);

}  // namespace mus
