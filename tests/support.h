// What every test starts from: a fresh headless host, an empty keyboard, no
// windows, the text screen in its start-up mode and mbeep's memory as at start-up.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "music/musiclib.h"
#include "platform/host/headless/headless_host.h"
#include "platform/text/text.h"

// A fresh temporary directory, the working directory for as long as it lives.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return dir; }

private:
    std::filesystem::path home, dir;
};

// Writes a file of exactly these bytes.
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A format 1 MIDI file of two tracks: a melody of 8 notes on track 1,
// named "Flute", and one long bass note on track 2 (channel 2), unnamed.
std::string twoTrackMidi();

// Loads the records as the shell's music the way the Load command does: as a
// note file of their bytes, through loadMusic. releaseMusic gives them back.
void loadMusicOf(const std::vector<NOTEREC>& notes);

// Every cell of the text screen, row by row, each as readcell gives it.
using TextScreen = std::array<uint16_t, ScreenRows * ScreenColumns>;
TextScreen textScreen();

// The pixels of the graphics plane that are not colour 0, as (x, y).
using Points = std::set<std::pair<int, int>>;
Points litPixels();

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    host::HeadlessHost machine;
    host::Host* previous = nullptr;  // the host in place before the test's
    int64_t startUs = 0;             // the machine clock when the test began

    // The characters of a screen row from a column on, as plain text.
    static std::string rowText(int16_t row, int16_t column, int16_t length);
    static uint8_t attrAt(int16_t row, int16_t column);
    static uint8_t charAt(int16_t row, int16_t column);
};
