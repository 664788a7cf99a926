// The README's screenshots in docs/screenshots/ are made afresh by their
// program and must show what is committed, pixel for pixel; when they do not,
// `cmake --build build --target update-screenshots` writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "image/png.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> pngsIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png")
            names.insert(e.path().filename().string());
    return names;
}

TEST(Screenshots, TheCommittedOnesAreWhatTheViewerShows)
{
    ScratchDirectory scratch;
    std::string command = "'" SCREENSHOTS_BINARY "' '" SAMPLES_DIR "' fresh";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::set<std::string> expected = {"error.png", "menu.png", "picklist.png", "square.png", "staff.png"};
    EXPECT_EQ(pngsIn("fresh"), expected);
    EXPECT_EQ(pngsIn(SCREENSHOTS_DIR), expected);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        image::Picture fresh = image::readPng("fresh/" + name);
        image::Picture committed = image::readPng(SCREENSHOTS_DIR "/" + name);
        EXPECT_EQ(fresh.width, committed.width);
        EXPECT_EQ(fresh.height, committed.height);
        EXPECT_TRUE(fresh.pixels == committed.pixels)
            << "docs/screenshots/" << name << " is stale: cmake --build build --target update-screenshots";
    }
}

}  // namespace
