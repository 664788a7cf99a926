// mus png: the note presentation's pages as files, each exactly as the viewer
// draws it, the last note of a full page included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "command.h"
#include "image/png.h"
#include "platform/graph/clear_watch.h"
#include "platform/video/video.h"
#include "shell/notemain.h"
#include "support.h"
#include "tour.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> filesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

class StaffPages : public MachineTest {};

TEST_F(StaffPages, LongPageGivesTwoPagesAsTheViewerDrawsThem)
{
    ScratchDirectory scratch;
    const std::string longpage = SAMPLES_DIR "/LONGPAGE.MUS";
    Outcome run = runMus({"png", longpage, "-o", "pages"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    ASSERT_EQ(filesIn("pages"), (std::set<std::string>{"page-01.png", "page-02.png"}));

    // The viewer plays the same piece on the test host: its plane is kept
    // when the page is cleared after a tone has sounded, when the last tone
    // of the first page starts, and at the final silence.
    ASSERT_EQ(loadMusic(longpage.c_str()).refusal, LoadRefusal::None);
    ASSERT_EQ(noteCount, 327);
    std::vector<std::unique_ptr<video::Memory>> clearings;
    std::unique_ptr<video::Memory> lastToneOfPage, atEnd;
    int tones = 0;
    graph::watchClears([&] {
        if (tones > 0)
            clearings.push_back(std::make_unique<video::Memory>(video::memory));
    });
    machine.onSpeaker = [&](const host::HeadlessHost::SpeakerChange& c) {
        if (c.divisor && ++tones == 208)
            lastToneOfPage = std::make_unique<video::Memory>(video::memory);
        if (!c.divisor)
            atEnd = std::make_unique<video::Memory>(video::memory);
    };
    processNotePresentation();
    graph::watchClears({});
    machine.onSpeaker = nullptr;
    releaseMusic();

    ASSERT_EQ(clearings.size(), 1u);
    ASSERT_TRUE(lastToneOfPage && atEnd);
    image::Picture first = image::readPng("pages/page-01.png");
    image::Picture second = image::readPng("pages/page-02.png");
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 480);
    EXPECT_TRUE(first == tour::composed(*clearings[0]));
    EXPECT_TRUE(second == tour::composed(*atEnd));
    // The window never shows the first page's last note; its picture does.
    EXPECT_FALSE(first == tour::composed(*lastToneOfPage));
    for (uint32_t p : first.pixels)
        ASSERT_TRUE(p == 0xFF555555 || p == 0xFFAAAAAA) << std::hex << p;
}

TEST(StaffPageFiles, ScaleEnlargesAndStaffChoosesTheSteps)
{
    ScratchDirectory scratch;
    std::ofstream("scale.txt") << "C4 D4 E4 F4 G4 A4 B4 C5";
    ASSERT_EQ(runMus({"build", "scale.txt", "-o", "scale.MUS"}).status, 0);
    ASSERT_EQ(runMus({"png", "scale.MUS", "-o", "original"}).status, 0);
    ASSERT_EQ(runMus({"png", "scale.MUS", "-o", "pitch", "--staff=pitch"}).status, 0);
    Outcome big = runMus({"png", "scale.MUS", "--staff", "pitch", "--scale", "3", "-o", "big/er"});
    ASSERT_EQ(big.status, 0) << big.err;
    EXPECT_EQ(filesIn("big/er"), std::set<std::string>{"page-01.png"});
    image::Picture original = image::readPng("original/page-01.png");
    image::Picture pitch = image::readPng("pitch/page-01.png");
    EXPECT_FALSE(original == pitch);
    image::Picture enlarged = image::readPng("big/er/page-01.png");
    EXPECT_EQ(enlarged.width, 1920);
    EXPECT_EQ(enlarged.height, 1440);
    EXPECT_TRUE(enlarged == image::enlarged(pitch, 3));
}

// The first page holds 209 positions, each later one 208, rests included; a
// page is handed over only when a record stands on it, so a piece that fills
// its last page exactly gives no empty page after it.
TEST(StaffPageFiles, PagesHold209PositionsThen208)
{
    const std::pair<int, int> cases[] = {{1, 1}, {209, 1}, {210, 2}, {417, 2}, {418, 3}};
    for (const auto& [records, pages] : cases) {
        SCOPED_TRACE(records);
        ScratchDirectory scratch;
        std::string source;
        for (int i = 0; i < records; ++i)
            source += i % 2 ? "r=1 " : "G4=1 ";
        std::ofstream("piece.txt") << source << "\n";
        ASSERT_EQ(runMus({"build", "piece.txt", "-o", "piece.MUS"}).status, 0);
        ASSERT_EQ(runMus({"png", "piece.MUS", "-o", "pages"}).status, 0);
        std::set<std::string> expected;
        for (int page = 1; page <= pages; ++page)
            expected.insert("page-0" + std::to_string(page) + ".png");
        EXPECT_EQ(filesIn("pages"), expected);
    }
}

// A folder of pages is one piece's: a shorter piece written over a longer
// one's pages leaves none of the old beside its own, and other files stay.
TEST(StaffPageFiles, AFolderNeverMixesTwoPiecesPages)
{
    ScratchDirectory scratch;
    ASSERT_EQ(runMus({"png", SAMPLES_DIR "/LONGPAGE.MUS", "-o", "pages"}).status, 0);
    writeText("pages/page-99.png", "old");
    writeText("pages/notes.txt", "mine");
    writeText("pages/page-1.png", "not a page's name");
    Outcome run = runMus({"png", SAMPLES_DIR "/FRERE.MUS", "-o", "pages"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesIn("pages"), (std::set<std::string>{"page-01.png", "notes.txt", "page-1.png"}));

    // Writing stops at a page that cannot be written: the older pages past
    // the last one written go all the same.
    fs::create_directories("stuck/page-02.png/inside");
    writeText("stuck/page-03.png", "old");
    run = runMus({"png", SAMPLES_DIR "/LONGPAGE.MUS", "-o", "stuck"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mus: stuck/page-02.png: cannot write: Is a directory\n");
    EXPECT_EQ(filesIn("stuck"), (std::set<std::string>{"page-01.png", "page-02.png"}));
}

// The input named like one of the pages would be written over: refused, as
// every other command refuses its input as its output.
TEST(StaffPageFiles, AnInputNamedLikeAPageIsRefused)
{
    ScratchDirectory scratch;
    fs::create_directory("pin");
    fs::copy_file(SAMPLES_DIR "/FRERE.MUS", "pin/page-01.png");
    fs::copy_file(SAMPLES_DIR "/LONGPAGE.MUS", "pin/page-03.png");
    const std::string frere = slurp("pin/page-01.png"), longpage = slurp("pin/page-03.png");
    for (const char* input : {"pin/page-01.png", "pin/page-03.png"}) {
        Outcome run = runMus({"png", input, "-o", "pin"});
        EXPECT_EQ(run.status, 1) << input;
        EXPECT_EQ(run.err, std::string("mus: ") + input + ": is the input file; nothing was written\n");
        EXPECT_EQ(slurp("pin/page-01.png"), frere);
        EXPECT_EQ(slurp("pin/page-03.png"), longpage);
        EXPECT_EQ(filesIn("pin"), (std::set<std::string>{"page-01.png", "page-03.png"}));
    }
}

}  // namespace

// Every picture reads back pixel for pixel, whichever form it is written in:
// a palette of 4 bits (16 colours or fewer, as the pages), of 8 bits, RGB past
// 256 colours, RGBA where a pixel is not opaque; odd widths fill the last byte.
TEST(PngFiles, EveryPictureReadsBackPixelForPixel)
{
    constexpr int Palette = 3, Rgb = 2, Rgba = 6;  // the header's colour types
    struct Case {
        const char* what;
        int width, height, colours;
        uint32_t alpha;
        int bitDepth, colourType;
    };
    const Case cases[] = {
        {"one colour", 3, 2, 1, 0xFF, 4, Palette},   {"the text screen's 16, odd width", 641, 5, 16, 0xFF, 4, Palette},
        {"17 colours", 40, 7, 17, 0xFF, 8, Palette}, {"256 colours", 64, 4, 256, 0xFF, 8, Palette},
        {"257 colours", 257, 1, 257, 0xFF, 8, Rgb},  {"translucent", 9, 9, 5, 0x80, 8, Rgba},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        image::Picture picture{c.width, c.height, {}};
        for (int i = 0; i < c.width * c.height; ++i) {
            auto n = uint32_t(i * 7 % c.colours);
            picture.pixels.push_back(c.alpha << 24 | (n * 0x10307) % 0x1000000);
        }
        std::FILE* out = std::fopen("picture.png", "wb");
        ASSERT_TRUE(out);
        image::writePng(out, picture);
        ASSERT_EQ(std::fclose(out), 0);
        EXPECT_TRUE(image::readPng("picture.png") == picture) << c.what;
        std::string bytes = slurp("picture.png");
        ASSERT_GT(bytes.size(), 26u) << c.what;
        EXPECT_EQ(bytes.substr(12, 4), "IHDR") << c.what;
        EXPECT_EQ(int(uint8_t(bytes[24])), c.bitDepth) << c.what;
        EXPECT_EQ(int(uint8_t(bytes[25])), c.colourType) << c.what;
    }
}
