#include "platform/host/host.h"

namespace host {

namespace {
Host* installed = nullptr;
}

Host& current()
{
    if (!installed)
        installed = makeDefault();
    return *installed;
}

void install(Host* h) { installed = h; }

}  // namespace host
