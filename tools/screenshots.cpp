// The README's screenshots: the viewer walked through on the headless host
// with the sample pieces, and the screens a user sees written as PNG files,
// exactly as the composer makes them (the text screen 720x400, graphics
// 640x480). A picture whose file already holds its pixels is left as it is,
// so that an update changes only the files of the pictures that changed.
//
//   screenshots SAMPLES_DIR OUT_DIR
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "image/png.h"
#include "tour.h"

namespace fs = std::filesystem;

namespace {

// The pick list's title shows the folder: a fixed one keeps the pictures the same.
const char* const Folder = "/tmp/klangoscope-samples";

// Für Elise fills most of the first page; its 120th tone is in the episode.
const char* const Pick = "E";
constexpr int Tone = 120;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "screenshots: %s\n", what.c_str());
    std::exit(1);
}

// Whether the file at `path` holds the picture's pixels already.
bool holds(const fs::path& path, const image::Picture& picture)
{
    if (!fs::exists(path))
        return false;
    try {
        return image::readPng(path.string()) == picture;
    } catch (const image::PngError&) {
        return false;  // not a picture: written anew
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: screenshots SAMPLES_DIR OUT_DIR");
    tour::Walk walk{Folder, {}, Pick, Tone};
    for (const auto& entry : fs::directory_iterator(argv[1]))
        if (entry.path().extension() == ".MUS") {
            std::ifstream in(entry.path(), std::ios::binary);
            walk.files.push_back({entry.path().filename().string(),
                                  {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
        }
    if (walk.files.empty())
        fail(std::string("no samples in ") + argv[1]);

    host::HeadlessHost machine;
    host::install(&machine);
    std::vector<tour::Shot> shots = tour::take(machine, walk);
    fs::create_directories(argv[2]);
    for (const tour::Shot& shot : shots) {
        fs::path path = fs::path(argv[2]) / (shot.name + ".png");
        image::Picture picture = tour::composed(*shot.memory);
        if (holds(path, picture))
            continue;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out)
            fail("cannot write " + path.string());
        std::printf("screenshots: %s\n", path.c_str());
        try {
            image::writePng(out, picture);
        } catch (const image::PngError& e) {
            fail("cannot write " + path.string() + ": " + e.what());
        }
        if (std::fclose(out) != 0)
            fail("cannot write " + path.string());
    }
    return 0;
}
