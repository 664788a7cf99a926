// The README's screenshots in docs/screenshots/ are made afresh by their
// program and must show what is committed, pixel for pixel; when they do not,
// `cmake --build build --target update-screenshots` writes them anew.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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
    // Several runs at once: each walk has the pick list's folder to itself.
    const std::vector<std::string> outs = {"fresh-1", "fresh-2", "fresh-3", "fresh-4"};
    std::string command;
    for (const std::string& out : outs)
        command += "'" SCREENSHOTS_BINARY "' '" SAMPLES_DIR "' " + out + " & runs=\"$runs $!\"; ";
    command += "failed=0; for run in $runs; do wait $run || failed=1; done; exit $failed";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::set<std::string> expected = {"error.png", "menu.png", "picklist.png", "square.png", "staff.png"};
    EXPECT_EQ(pngsIn(SCREENSHOTS_DIR), expected);
    for (const std::string& out : outs) {
        SCOPED_TRACE(out);
        EXPECT_EQ(pngsIn(out), expected);
        for (const std::string& name : expected) {
            SCOPED_TRACE(name);
            image::Picture fresh = image::readPng(out + "/" + name);
            image::Picture committed = image::readPng(SCREENSHOTS_DIR "/" + name);
            EXPECT_EQ(fresh.width, committed.width);
            EXPECT_EQ(fresh.height, committed.height);
            EXPECT_TRUE(fresh.pixels == committed.pixels)
                << "docs/screenshots/" << name << " is stale: cmake --build build --target update-screenshots";
        }
    }
}

// An update writes the files of the pictures that changed and leaves the
// others as they are, so that a diff shows only what changed.
TEST(Screenshots, AnUpdateRewritesOnlyThePicturesThatChanged)
{
    ScratchDirectory scratch;
    const std::string make = "'" SCREENSHOTS_BINARY "' '" SAMPLES_DIR "' pictures >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    fs::copy_file("pictures/menu.png", "pictures/error.png", fs::copy_options::overwrite_existing);  // a change
    std::ofstream("pictures/square.png") << "not a picture";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const std::string& name : pngsIn("pictures"))
        fs::last_write_time("pictures/" + name, old);
    ASSERT_EQ(std::system(make.c_str()), 0);
    for (const std::string& name : pngsIn("pictures")) {
        bool rewritten = name == "error.png" || name == "square.png";
        EXPECT_EQ(fs::last_write_time("pictures/" + name) != old, rewritten) << name;
    }
    EXPECT_FALSE(image::readPng("pictures/error.png") == image::readPng("pictures/menu.png"));
}

}  // namespace
