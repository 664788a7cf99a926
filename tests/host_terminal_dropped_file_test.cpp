#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host/terminal/dropped_file.h"
#include "support.h"

namespace {

// What terminals paste for a file dropped on them, and pastes that are text.
TEST(TerminalDroppedFile, ThePasteOfADroppedFileNamesIt)
{
    ScratchDirectory scratch;
    std::string file = (scratch.path() / "a b%.MUS").string();
    std::ofstream(file) << "x";
    std::string folder = scratch.path().string();
    std::string address = "file://" + folder + "/a%20b%25.MUS";
    struct Case {
        std::string pasted;
        bool names;
    };
    const Case cases[] = {
        {file, true},
        {"'" + file + "' ", true},  // GNOME's terminals
        {"\"" + file + "\"", true},
        {folder + "/a\\ b%.MUS", true},  // iTerm2
        {address, true},                 // kitty
        {"file://localhost" + address.substr(7), true},
        {"file://elsewhere" + address.substr(7), false},  // another machine's
        {folder, false},                                  // a folder is no note file
        {folder + "/missing.MUS", false},
        {"lnq", false},  // text: typed
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        std::optional<std::string> got = host::terminal::droppedFile(c.pasted);
        EXPECT_EQ(got.has_value(), c.names) << c.pasted;
        if (got && c.names) {
            EXPECT_EQ(std::filesystem::path(*got), std::filesystem::path(file)) << c.pasted;
        }
    }
}

}  // namespace
