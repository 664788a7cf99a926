#include "platform/host/offline/offline_host.h"

// The mus tool has no one at the keyboard: what it plays, it plays offline.
host::Host* host::makeDefault()
{
    static host::OfflineHost machine;
    return &machine;
}
