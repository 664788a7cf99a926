#include "platform/host/host.h"

#include "platform/host/video.h"

namespace host {

Video video;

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
