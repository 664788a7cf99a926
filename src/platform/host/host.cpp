#include "platform/host/host.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace host {

namespace {
Host* installed = nullptr;
Program named;
}  // namespace

// Every program puts its host in place before the machine first runs; code
// that runs on none has no place to run.
Host& current()
{
    if (!installed) {
        std::fputs("host: no host in place\n", stderr);
        std::abort();
    }
    return *installed;
}

Host* install(Host* h)
{
    Host* before = installed;
    installed = h;
    return before;
}

void name(Program program) { named = std::move(program); }

const Program& program() { return named; }

}  // namespace host
