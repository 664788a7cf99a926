// Someone who keeps each page before it goes: told by cleardevice while the
// screen still stands as it was. The note pages as pictures are made this way.
#pragma once
#include <functional>

namespace graph {

// Watches every cleardevice from now on; an empty function stops watching.
void watchClears(std::function<void()> watcher);

}  // namespace graph
