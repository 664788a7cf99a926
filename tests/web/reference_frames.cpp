// The frames the browser must show, made natively: the program on the headless
// host in a given directory, its pictures composed as every host composes them.
// Keys: L, P and Enter (PROBE.MUS), N, and when the note presentation has
// ended, C. Written to OUTDIR as raw RGBA (the canvas's byte order): menu.rgba
// (title and menu at start-up), staff-K.rgba and square-K.rgba (as the K-th
// tone starts sounding), back.rgba (the menu after the note presentation); and
// tones.txt, one line per tone of the note presentation: its machine time from
// the first tone in microseconds and its timer divisor.
//
// With `scale FRAME.rgba WIDTH HEIGHT VIEW_WIDTH VIEW_HEIGHT OUT.rgba` it
// writes instead the frame as the desktop's scaler puts it on a window of
// that size, which is what the page's view must show.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/host/headless/headless_host.h"
#include "platform/keyboard/keys.h"
#include "platform/video/composer.h"
#include "platform/video/frame.h"
#include "platform/video/picture_scaler.h"
#include "platform/video/video.h"
#include "shell/notemain.h"

namespace fs = std::filesystem;

namespace {

fs::path out;

void writeFrame(const std::string& name)
{
    std::vector<uint8_t> rgba = video::rgbBytes(video::frameOf(video::memory), true);
    std::ofstream(out / (name + ".rgba"), std::ios::binary)
        .write(reinterpret_cast<const char*>(rgba.data()), std::streamsize(rgba.size()));
}

// The menu waits for a key in the host's waitForInput; the presentations never do.
struct ReferenceHost : host::HeadlessHost {
    std::function<void()> onWait;
    void waitForInput() override
    {
        if (onWait)
            onWait();
        HeadlessHost::waitForInput();
    }
};

}  // namespace

// The scaler takes the canvas's byte order as it is: it mixes byte by byte.
int scale(char** argv)
{
    int width = std::stoi(argv[3]), height = std::stoi(argv[4]);
    int viewWidth = std::stoi(argv[5]), viewHeight = std::stoi(argv[6]);
    std::vector<uint32_t> frame(size_t(width) * size_t(height));
    std::ifstream(argv[2], std::ios::binary)
        .read(reinterpret_cast<char*>(frame.data()), std::streamsize(frame.size() * 4));
    std::vector<uint32_t> view(size_t(viewWidth) * size_t(viewHeight), 0xFF000000);
    video::PictureScaler().draw(frame.data(), width, height, {0, 0, width, height}, view.data(), viewWidth,
                                video::pictureArea(viewWidth, viewHeight));
    std::ofstream(argv[7], std::ios::binary)
        .write(reinterpret_cast<const char*>(view.data()), std::streamsize(view.size() * 4));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 8 && std::string(argv[1]) == "scale")
        return scale(argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIRECTORY OUTDIR\n", argv[0]);
        return 2;
    }
    out = fs::absolute(argv[2]);
    fs::create_directories(out);
    fs::current_path(argv[1]);

    ReferenceHost machine;
    host::install(&machine);
    setupScreen();
    int64_t at = machine.clockUs;
    auto press = [&](uint8_t ch, uint8_t scan, int64_t afterUs = 1'000'000) { machine.key(ch, scan, at += afterUs); };
    auto type = [&](const char* character, int64_t afterUs = 1'000'000) { machine.type(character, at += afterUs); };

    std::string shown = "staff";
    int tones = 0;
    int64_t firstUs = -1;
    std::ofstream timeline(out / "tones.txt");
    machine.onSpeaker = [&](const host::HeadlessHost::SpeakerChange& c) {
        if (c.divisor == 0)
            return;
        writeFrame(shown + "-" + std::to_string(++tones));
        if (shown == "staff") {
            if (firstUs < 0)
                firstUs = c.atUs;
            timeline << c.atUs - firstUs << ' ' << c.divisor << '\n';
        }
    };
    bool started = false;
    machine.onWait = [&] {
        if (!started)
            writeFrame("menu");
        started = true;
        if (shown == "staff" && tones > 0) {
            writeFrame("back");
            shown = "square";
            tones = 0;
        }
    };
    type("l");
    type("p");
    press(13, scan::Enter);
    type("n");
    constexpr int64_t LongerThanTheProbeUs = 120'000'000;
    type("c", LongerThanTheProbeUs);
    press(27, scan::Escape, 500'000);  // the colour presentation stops after its tone
    press(27, scan::Escape);
    mainMenu();
    return 0;
}
