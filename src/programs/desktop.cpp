#include "app/start.h"
#include "platform/host/sdl/sdl_host.h"

namespace {

// The hosts the desktop program runs on, the first unless an option names another.
const host::Backend hosts[] = {
    {nullptr, nullptr, host::sdl::makeHost},
};

}  // namespace

int main(int argc, char** argv) { app::run(argc, argv, hosts); }
