/*
 * Runs the viewer's screens on a headless host and copies the video memory at chosen moments. The
 * walk has two halves: keys and menu shots are queued against the machine's clock before
 * mainMenu() runs, then the two presentations are called directly, with a speaker handler taking
 * their shots. Both halves work on the viewer's global state, so the piece loaded in the first
 * must stay loaded through the second.
 */
#include "tour.h"
#include "platform/keyboard/keys.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/console/console.h"
#include "platform/video/frame.h"
#include "shell/notemain.h"

namespace tour {

namespace {

constexpr int64_t KeySpacingUs = 1'000'000;

// The tones of a presentation counted, and the screen kept at one of them.
void shootAtTone(host::HeadlessHost& machine, std::vector<Shot>& shots, const std::string& name, int tone)
{
    // Each call replaces the handler and starts its count at 0. A zero divisor is not counted, and
    // the equality test gives one shot at most: none if fewer than tone tones sound.
    machine.onSpeaker = [&shots, name, tone, tones = 0](const host::HeadlessHost::SpeakerChange& c) mutable {
        if (c.divisor && ++tones == tone)
            shots.push_back({name, std::make_unique<video::Memory>(video::memory)});
    };
}

// The pick list's title shows the folder, so the pictures need its name to
// stay the same; this lock beside it gives one walk at a time on the machine
// the folder to itself, made afresh.
class FolderLock {
public:
    // The lock file lies beside the folder because take() deletes the folder while holding the
    // lock.
    explicit FolderLock(const std::filesystem::path& folder)
        : fd(open((folder.string() + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666))
    {
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "cannot open the lock of " + folder.string());
        // A signal can interrupt the wait, so EINTR tries again.
        while (flock(fd, LOCK_EX) != 0)
            if (errno != EINTR)
                throw std::system_error(errno, std::generic_category(), "cannot lock " + folder.string());
    }
    ~FolderLock() { close(fd); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd;
};

}  // namespace

std::vector<Shot> take(host::HeadlessHost& machine, const Walk& walk)
{
    namespace fs = std::filesystem;
    // Declared first, so it is released last, after the folder is removed.
    FolderLock lock(walk.folder);
    fs::remove_all(walk.folder);
    fs::create_directories(walk.folder);
    for (const auto& [name, bytes] : walk.files) {
        fs::create_directories((walk.folder / name).parent_path());
        std::ofstream(walk.folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path home = fs::current_path();
    fs::current_path(walk.folder);

    std::vector<Shot> shots;
    auto thenShoot = [&](const std::string& name) {
        machine.then([&shots, name] { shots.push_back({name, std::make_unique<video::Memory>(video::memory)}); });
    };
    int64_t typedAt = 0;
    auto press = [&](uint8_t ch, uint8_t scan) { machine.key(ch, scan, typedAt += KeySpacingUs); };
    auto type = [&](char c) { machine.type({&c, 1}, typedAt += KeySpacingUs); };

    music::resetLastfreq();
    releaseMusic();
    setupScreen();
    // Keys count from here: with the clock at 0 and the pick "E", n comes at 1 s, Space 2 s, l 3
    // s, E 4 s, Enter 5 s and Escape 6 s.
    typedAt = machine.clockUs;
    thenShoot("menu");
    type('n');  // nothing loaded yet
    thenShoot("error");
    press(' ', scan::Space);
    type('l');
    thenShoot("picklist");
    for (char c : walk.pick)
        type(c);
    press(13, scan::Enter);
    press(27, scan::Escape);
    mainMenu();

    shootAtTone(machine, shots, "staff", walk.tone);
    processNotePresentation();
    shootAtTone(machine, shots, "square", walk.tone);
    processColorPresentation();
    // The handler refers to the local shots, so it must not outlive this call.
    machine.onSpeaker = nullptr;
    releaseMusic();
    cleanUp();
    // Leaves the folder before it is deleted.
    fs::current_path(home);
    fs::remove_all(walk.folder);
    return shots;
}

image::Picture composed(const video::Memory& memory)
{
    video::Frame frame = video::frameOf(memory);
    return {frame.width, frame.height, std::move(frame.pixels)};
}

}  // namespace tour
