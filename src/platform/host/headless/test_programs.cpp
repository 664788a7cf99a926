#include "platform/host/headless/headless_host.h"

namespace {

// Programs built on the headless host (the tests, the benchmarks, the tools)
// run on one from their start, for code that runs before they put their own
// in place.
host::HeadlessHost fallback;
host::Host* const none = host::install(&fallback);

}  // namespace
