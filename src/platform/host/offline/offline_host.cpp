#include "platform/host/offline/offline_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace host {

void OfflineHost::sleepUntil(int64_t us) { clockUs = std::max(clockUs, us); }

// Nobody will ever press a key here: a wait for one is a fault of the caller.
void OfflineHost::waitForInput()
{
    std::fputs("offline host: the program waits for a key, but nobody is there\n", stderr);
    std::abort();
}

}  // namespace host
