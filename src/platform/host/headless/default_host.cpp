#include "platform/host/headless/headless_host.h"

namespace host {

// Programs built on the headless host (the tests, the benchmarks) start on one,
// for code that runs before they install their own.
Host* makeDefault()
{
    static HeadlessHost fallback;
    return &fallback;
}

}  // namespace host
