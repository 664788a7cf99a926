// A presentation's run of the sound table, played on a virtual clock: the same
// mbeep and waits the viewer uses, with the speaker's changes recorded instead
// of heard and no time spent.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "music/musiclib.h"
#include "platform/host/offline/offline_host.h"

namespace mus {

struct Performance {
    std::vector<host::OfflineHost::SpeakerChange> changes;  // times from the start
    int64_t lengthUs = 0;                                   // until the final nosound
};

// Plays the records on the host in use as the presentations do: before each,
// `next` is asked (with its index) whether to go on; then playrecord. The
// speaker is silenced at the end.
void playRecords(const std::vector<SOUNDREC>& sounds, const std::function<bool(size_t)>& next);

// Every record played so on a virtual clock.
Performance perform(const std::vector<SOUNDREC>& sounds);

// The changes a listener hears: of changes at one moment only the last, and
// no change to what already sounds.
std::vector<host::OfflineHost::SpeakerChange> heardChanges(const Performance& performance);

// A length of time as "m:ss.mmm", with hours in front when there are any.
std::string playingTime(int64_t us);

}  // namespace mus
