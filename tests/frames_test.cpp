// The pictures of the screens a user sees, as the composer makes them, pinned
// by a hash of their pixels: however the code beneath them is rearranged, these
// frames stay the same byte for byte. A frame that differs is written out as a
// PPM file beside the test, to be looked at.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/text/text.h"
#include "platform/video/composer.h"
#include "platform/video/video.h"
#include "shell/notemain.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

struct Frame {
    int width, height;
    std::vector<uint32_t> pixels;
};

// The picture a fresh composer makes of the memory, at the blink phase of time 0.
Frame compose(const video::Memory& memory)
{
    auto composer = std::make_unique<video::Composer>();
    composer->compose(memory, 0);
    const uint32_t* image = composer->image();
    return {composer->width(), composer->height(),
            std::vector<uint32_t>(image, image + size_t(composer->width()) * composer->height())};
}

uint64_t fnv1a(const Frame& frame)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    auto mix = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) {
            h ^= (v >> (8 * k)) & 0xFF;
            h *= 0x100000001b3ULL;
        }
    };
    mix(uint32_t(frame.width));
    mix(uint32_t(frame.height));
    for (uint32_t p : frame.pixels)
        mix(p);
    return h;
}

void writePpm(const fs::path& path, const Frame& frame)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
    for (uint32_t p : frame.pixels) {
        char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
        out.write(rgb, 3);
    }
}

// A piece across the staff's range: ledger lines below, sharps, a rest, and
// more than one staff's worth, so the second staff has notes too.
void loadPiece(std::vector<NOTEREC>& notes, std::vector<SOUNDREC>& sounds)
{
    const int8_t octaves[] = {1, 2, 2, 3, 3, 3, 4, 4, 5, 2};
    for (int i = 0; i < 70; ++i)
        notes.push_back({octaves[i % 10], int8_t(i % 13 + 1), int8_t(i % 7 == 3 ? 10 : 0), uint16_t(100 + i)});
    setLoadedMusic(notes, sounds);
}

class FrameTest : public MachineTest {
protected:
    std::vector<std::pair<std::string, std::unique_ptr<video::Memory>>> shots;
    int64_t typedAt = 0;

    void shoot(const std::string& name) { shots.emplace_back(name, std::make_unique<video::Memory>(video::memory)); }
    void press(uint8_t ch, uint8_t scan) { machine.key(ch, scan, typedAt += 1'000'000); }
    void thenShoot(const std::string& name)
    {
        machine.then([this, name] { shoot(name); });
    }
};

TEST_F(FrameTest, ScreensAreTheSameByteForByte)
{
    // The pick list's title shows the directory, so it has a fixed name.
    fs::path dir = fs::temp_directory_path() / "klangoscope-frames";
    fs::remove_all(dir);
    fs::create_directories(dir / "older");
    for (const char* name : {"ODETOJOY.MUS", "FRERE.MUS", "GREENSL.MUS", "MINUET.MUS", "TWINKLE.MUS", "ELISE.MUS",
                             "LONGPAGE.MUS", "STACCATO.MUS", "SWEEP.MUS", "notes.txt"})
        writeFile(dir / name, {3, 11, 0, 100, 0});
    fs::path home = fs::current_path();
    fs::current_path(dir);

    lastfreq = 0;
    noteBuffer = nullptr;
    setupScreen();
    typedAt = machine.clockUs;
    thenShoot("menu");
    press('n', 0x31);  // nothing loaded: the error pop-up
    thenShoot("error");
    press(' ', 0x39);
    press('l', 0x26);
    thenShoot("picklist");
    press(27, scan::Escape);
    press(27, scan::Escape);
    mainMenu();

    std::vector<NOTEREC> notes;
    std::vector<SOUNDREC> sounds;
    loadPiece(notes, sounds);
    // The pictures as each stands while its 50th tone sounds.
    auto shootAtTone = [&](const std::string& name) {
        int tones = 0;
        machine.onSpeaker = [&, name, tones](const host::HeadlessHost::SpeakerChange& c) mutable {
            if (c.divisor && ++tones == 50)
                shoot(name);
        };
    };
    shootAtTone("staff");
    processNotePresentation();
    shootAtTone("square");
    processColorPresentation();
    machine.onSpeaker = nullptr;
    noteBuffer = nullptr;
    noteRecBuf = nullptr;
    noteCount = 0;
    cleanUp();
    fs::current_path(home);
    fs::remove_all(dir);

    const std::vector<std::pair<std::string, uint64_t>> expected = {
        {"menu", 0x962b8dff2617d0d9},  {"error", 0xb38e387e62598731},  {"picklist", 0xd5e00be15903cbf0},
        {"staff", 0x125f855a3e41b205}, {"square", 0x0bc900355c1cd784},
    };
    ASSERT_EQ(shots.size(), expected.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        const auto& [name, video] = shots[i];
        Frame frame = compose(*video);
        uint64_t hash = fnv1a(frame);
        std::printf("%s 0x%016llx\n", name.c_str(), (unsigned long long)hash);
        EXPECT_EQ(name, expected[i].first);
        if (hash != expected[i].second) {
            fs::path ppm = home / ("frame-" + name + ".ppm");
            writePpm(ppm, frame);
            ADD_FAILURE() << name << ": the frame changed; see " << ppm;
        }
    }
}

}  // namespace
