#include "platform/host/sdl/sdl_host.h"

// The viewer runs on the real host.
host::Host* host::makeDefault() { return new host::sdl::SdlHost; }
