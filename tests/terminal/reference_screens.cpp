// The text screens a terminal must show, made natively: the program on the
// headless host in a given directory, typed the keys named on the command
// line. Each time the program waits for a key it prints the screen as it
// stands, after the keys taken so far:
//
//   screen N          (N keys taken)
//   25 lines of the 80 characters, UTF-8 as code page 437 shows them
//   25 lines of the 80 attributes, two hex digits each
//
// The last block of an N is the screen the next key meets. Keys: a single
// printable character, or Up, Down, Left, Right, Home, End, PgUp, PgDn,
// Enter, Escape. With every key taken the program is left at its next wait.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/cp437/cp437.h"
#include "platform/host/headless/headless_host.h"
#include "platform/keyboard/keys.h"
#include "platform/keyboard/typed.h"
#include "platform/video/video.h"
#include "shell/notemain.h"

namespace {

struct ReferenceHost : host::HeadlessHost {
    int taken = 0;
    size_t given = 0;
    void waitForInput() override
    {
        taken = int(given - script.size());
        print();
        if (script.empty()) {
            std::fflush(stdout);
            std::_Exit(std::ferror(stdout) ? 1 : 0);
        }
        HeadlessHost::waitForInput();
    }
    void print() const
    {
        std::printf("screen %d\n", taken);
        for (const auto& row : video::memory.cells) {
            std::string codes;
            for (const video::Cell& cell : row)
                codes += char(cell.ch);
            std::printf("%s\n", cp437::toUtf8(codes).c_str());
        }
        for (const auto& row : video::memory.cells) {
            for (const video::Cell& cell : row)
                std::printf("%02x", cell.attr);
            std::printf("\n");
        }
    }
};

std::optional<keyboard::Keystroke> keystrokeOf(const std::string& name)
{
    using keyboard::Key;
    static const std::map<std::string, Key> Named = {
        {"Up", Key::Up},       {"Down", Key::Down},     {"Left", Key::Left},   {"Right", Key::Right},
        {"Home", Key::Home},   {"End", Key::End},       {"PgUp", Key::PageUp}, {"PgDn", Key::PageDown},
        {"Enter", Key::Enter}, {"Escape", Key::Escape},
    };
    if (auto named = Named.find(name); named != Named.end())
        return keyboard::namedKeystroke(named->second, {});
    if (name.size() != 1 || name[0] < ' ' || name[0] > '~')
        return std::nullopt;
    return keyboard::typed(name[0]);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY [KEY]...\n", argv[0]);
        return 2;
    }
    std::filesystem::current_path(argv[1]);
    ReferenceHost machine;
    int64_t at = 0;
    for (int i = 2; i < argc; ++i) {
        std::optional<keyboard::Keystroke> k = keystrokeOf(argv[i]);
        if (!k) {
            std::fprintf(stderr, "%s: unknown key '%s'\n", argv[0], argv[i]);
            return 2;
        }
        machine.key(k->ch, k->scan, at += 1'000'000);
    }
    machine.given = machine.script.size();
    host::install(&machine);
    setupScreen();
    mainMenu();
    processQuit();
}
