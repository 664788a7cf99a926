#include "mus/perform.h"

#include "platform/console/console.h"

namespace mus {

Performance perform(const std::vector<SOUNDREC>& sounds)
{
    host::HeadlessHost machine;
    host::Host& previous = host::current();
    host::install(&machine);
    int64_t startUs = machineTimeUs();
    for (const SOUNDREC& s : sounds) {
        mbeep(s.frequency, s.time);
        delay(s.end_delay);
    }
    nosound();
    Performance performance{std::move(machine.speakerChanges), machineTimeUs() - startUs};
    host::install(&previous);
    for (auto& change : performance.changes)
        change.atUs -= startUs;
    return performance;
}

}  // namespace mus
