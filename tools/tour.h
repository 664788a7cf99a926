// A walk through the viewer on the headless host, as a user takes it, with
// the screen kept on the way: the title with the main menu; "Note
// presentation" with nothing loaded, which shows the error pop-up; the pick
// list of a folder, in which a piece is chosen and loaded; then that piece's
// note and colour presentations while one of its tones sounds.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/png.h"
#include "platform/host/headless/headless_host.h"
#include "platform/video/video.h"

namespace tour {

struct Walk {
    std::filesystem::path folder;  // made afresh for the pick list under a lock beside it, and removed after
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;  // its files, by path within it
    std::string pick;  // typed in the pick list, then Enter: the file to load
    int tone = 1;      // the presentations are kept while this tone (from 1) sounds
};

struct Shot {
    std::string name;  // "menu", "error", "picklist", "staff", "square", in this order
    std::unique_ptr<video::Memory> memory;
};

// Takes the walk on `machine`, which must be the host in use, from a fresh
// start of the program to its clean-up; the working directory is kept.
std::vector<Shot> take(host::HeadlessHost& machine, const Walk& walk);

// The picture a fresh composer makes of the memory, at the blink phase of time 0.
image::Picture composed(const video::Memory& memory);

}  // namespace tour
