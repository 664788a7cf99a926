/*
 * Sets up and reads back the state that tests share. Scratch directories and the headless machine
 * are put in place for a test and undone after it, each keeping what it replaced (the working
 * directory, the installed host) to restore it. Notes reach the music code through a real
 * temporary file, and screen checks read cells through readcell or pixels straight from video
 * memory. Working directory and host are process-wide, so nested uses must end in reverse order.
 */
#include "support.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "app/start.h"
#include "formats/smf.h"
#include "platform/console/console.h"
#include "platform/kit/kit.h"
#include "platform/text/text.h"
#include "platform/video/video.h"
#include "shell/notemain.h"

ScratchDirectory::ScratchDirectory() : home(std::filesystem::current_path())
{
    char tmpl[] = "/tmp/kt-XXXXXX";  // short: the pick list shows it in a 39-column title
    dir = mkdtemp(tmpl);
    std::filesystem::current_path(dir);
}

ScratchDirectory::~ScratchDirectory()
{
    // Leave first: the directory about to be removed is still the working directory.
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
}

std::string twoTrackMidi()
{
    using formats::smf::Event;
    std::vector<Event> melody = {{0, formats::smf::Meta, {}, 0x03, "Flute"}};
    for (uint64_t i = 0; i < 8; ++i) {
        // Keys run 72, 74, 76, then 72 again; notes start every 240 ticks and sound for 200.
        auto key = static_cast<uint8_t>(72 + i % 3 * 2);
        melody.push_back({i * 240, 0x90, {key, 90}, 0, {}});
        melody.push_back({i * 240 + 200, 0x80, {key, 0}, 0, {}});
    }
    // Held to tick 1920 (8 * 240), 40 ticks past the melody's last note-off at 1880.
    std::vector<Event> bass = {{0, 0x91, {36, 80}, 0, {}}, {1920, 0x81, {36, 0}, 0, {}}};
    return formats::smf::writeTracks(480, {melody, bass});
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a caller reopens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void loadMusicOf(const std::vector<NOTEREC>& notes)
{
    std::vector<uint8_t> bytes;
    // Five bytes a record, length low byte first: 300 is stored as 44, 1.
    for (const NOTEREC& n : notes)
        bytes.insert(bytes.end(), {uint8_t(n.octave), uint8_t(n.note), uint8_t(n.staccato), uint8_t(n.length),
                                   uint8_t(n.length >> 8)});
    char path[] = "/tmp/kt-music-XXXXXX";
    int fd = mkstemp(path);
    // A failed ASSERT returns from this function only; the calling test runs on.
    ASSERT_GE(fd, 0) << "no temporary note file";
    close(fd);
    writeFile(path, bytes);
    NoteFileLoad load = loadMusic(path);
    // Removed before the check, so a refused load leaves no file behind either.
    std::filesystem::remove(path);
    EXPECT_EQ(load.refusal, LoadRefusal::None) << refusal_text(load);
}

TextScreen textScreen()
{
    TextScreen cells;
    for (int16_t row = 0; row < ScreenRows; ++row)
        for (int16_t column = 0; column < ScreenColumns; ++column)
            cells[row * ScreenColumns + column] = readcell(row, column);
    return cells;
}

Points litPixels()
{
    Points points;
    for (int y = 0; y < video::GraphHeight; ++y)
        for (int x = 0; x < video::GraphWidth; ++x)
            if (video::memory.pixels[y][x])
                points.insert({x, y});
    return points;
}

void MachineTest::SetUp()
{
    host::name(app::Viewer);
    previous = host::install(&machine);
    startUs = console::machineTimeUs();
    machine.clockUs = startUs;
    music::resetLastfreq();
    nosound();
    while (kbhit())
        getch();
    wcloseall();
    mode(TextMode);
    // Last, so that changes recorded during the set-up, as by nosound, don't count as the test's.
    machine.speakerChanges.clear();
}

void MachineTest::TearDown() { host::install(previous); }

std::string MachineTest::rowText(int16_t row, int16_t column, int16_t length)
{
    std::string text;
    // A cell holds the character in its low byte and the attribute in its high byte.
    for (int16_t c = column; c < column + length; ++c)
        text += static_cast<char>(readcell(row, c) & 0xFF);
    return text;
}

uint8_t MachineTest::attrAt(int16_t row, int16_t column) { return static_cast<uint8_t>(readcell(row, column) >> 8); }

uint8_t MachineTest::charAt(int16_t row, int16_t column) { return static_cast<uint8_t>(readcell(row, column)); }
