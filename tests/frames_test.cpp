// The pictures of the screens a user sees, as the composer makes them, pinned
// by a hash of their pixels: however the code beneath them is rearranged, these
// frames stay the same byte for byte. A frame that differs is written out as a
// PPM file beside the test, to be looked at.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/video/frame.h"
#include "support.h"
#include "tour.h"

namespace fs = std::filesystem;

namespace {

using video::Frame;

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
    std::vector<uint8_t> rgb = video::rgbBytes(frame, false);
    out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
}

// A piece across the staff's range: ledger lines below, sharps, a rest, and
// more than one staff's worth, so the second staff has notes too.
std::vector<uint8_t> pieceBytes()
{
    const int8_t octaves[] = {1, 2, 2, 3, 3, 3, 4, 4, 5, 2};
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 70; ++i) {
        uint16_t length = uint16_t(100 + i);
        bytes.insert(bytes.end(), {uint8_t(octaves[i % 10]), uint8_t(i % 13 + 1), uint8_t(i % 7 == 3 ? 10 : 0),
                                   uint8_t(length), uint8_t(length >> 8)});
    }
    return bytes;
}

class FrameTest : public MachineTest {};

TEST_F(FrameTest, ScreensAreTheSameByteForByte)
{
    // The pick list's title shows the folder, so it has a fixed name (the walk
    // has it to itself). The piece is loaded from it; the other files are
    // there to be listed.
    tour::Walk walk{fs::temp_directory_path() / "klangoscope-frames", {}, "L", 50};
    for (const char* name : {"ODETOJOY.MUS", "FRERE.MUS", "GREENSL.MUS", "MINUET.MUS", "TWINKLE.MUS", "ELISE.MUS",
                             "STACCATO.MUS", "SWEEP.MUS", "notes.txt"})
        walk.files.push_back({name, {3, 11, 0, 100, 0}});
    walk.files.push_back({"LONGPAGE.MUS", pieceBytes()});
    walk.files.push_back({"older/.keep", {}});
    fs::path home = fs::current_path();
    std::vector<tour::Shot> shots = tour::take(machine, walk);

    const std::vector<std::pair<std::string, uint64_t>> expected = {
        {"menu", 0x962b8dff2617d0d9},  {"error", 0xb38e387e62598731},  {"picklist", 0xd5e00be15903cbf0},
        {"staff", 0x125f855a3e41b205}, {"square", 0x0bc900355c1cd784},
    };
    ASSERT_EQ(shots.size(), expected.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        const auto& [name, video] = shots[i];
        Frame frame = video::frameOf(*video);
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
