#include "mus/perform.h"

#include <cstdio>

#include "platform/console/console.h"

namespace mus {

Performance perform(const std::vector<SOUNDREC>& sounds)
{
    host::OfflineHost machine;
    host::InstalledHost installed(machine);
    int64_t startUs = machineTimeUs();
    for (const SOUNDREC& s : sounds) {
        mbeep(s.frequency, s.time);
        delay(s.end_delay);
    }
    nosound();
    Performance performance{std::move(machine.speakerChanges), machineTimeUs() - startUs};
    for (auto& change : performance.changes)
        change.atUs -= startUs;
    return performance;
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
