/*
 * Plays sound records through the host in use and measures the result. perform installs an offline
 * host, lets playRecords run on it and returns the speaker changes with times counted from the
 * start. heardChanges then thins that list, and playingTime writes a length as text, dropping what
 * is below a millisecond.
 */
#include "mus/perform.h"

#include <cstdio>

#include "platform/console/console.h"

namespace mus {

// Each run starts as the viewer's first after start-up: no tone before it,
// so a first tone has no gap before it.
void playRecords(const std::vector<SOUNDREC>& sounds, const std::function<bool(size_t)>& next)
{
    music::resetLastfreq();
    for (size_t i = 0; i < sounds.size() && next(i); ++i)
        playrecord(sounds[i]);
    // Also reached when next ends the run early, so no tone is left sounding.
    nosound();
}

Performance perform(const std::vector<SOUNDREC>& sounds)
{
    host::OfflineHost machine;
    host::InstalledHost installed(machine);
    int64_t startUs = console::machineTimeUs();
    playRecords(sounds, [](size_t) { return true; });
    Performance performance{std::move(machine.speakerChanges), console::machineTimeUs() - startUs};
    for (auto& change : performance.changes)
        change.atUs -= startUs;
    return performance;
}

std::vector<host::OfflineHost::SpeakerChange> heardChanges(const Performance& performance)
{
    std::vector<host::OfflineHost::SpeakerChange> heard;
    for (const auto& change : performance.changes) {
        if (!heard.empty() && heard.back().atUs == change.atUs)
            heard.pop_back();
        // The pop above uncovers the change before it, so with divisor 5 sounding, a 0 and a 5 at
        // one moment add nothing. An empty list counts as divisor 0, which leaves out a leading
        // change to 0.
        if ((heard.empty() ? 0 : heard.back().divisor) != change.divisor)
            heard.push_back(change);
    }
    return heard;
}

std::string playingTime(int64_t us)
{
    int64_t ms = us / 1000;
    char text[48];
    if (ms >= 3'600'000)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", (long long)(ms / 3'600'000),
                      (long long)(ms / 60'000 % 60), (long long)(ms / 1000 % 60), (long long)(ms % 1000));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", (long long)(ms / 60'000), (long long)(ms / 1000 % 60),
                      (long long)(ms % 1000));
    return text;
}

}  // namespace mus
