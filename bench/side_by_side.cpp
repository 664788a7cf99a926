// The viewer side by side with a minimal SDL2 program (bench/minimal_sdl.cpp),
// started in turn in one X server, several times each: from exec to the
// first frame (the title's magenta on the window), peak resident memory and
// threads, and the CPU the program takes while it idles (the viewer in its
// title screen, its sound device closed by then); medians, and the viewer's
// ratios to the peer. Then the lag of a 60 s piece's sound behind the machine
// timeline, from tone_timing beside this program. Needs an X server (DISPLAY,
// such as an Xvfb with a 1280x1024 screen); both play through SDL's disk
// audio driver, each run into a file of its own.
//
//   side_by_side path/to/klangoscope path/to/minimal_sdl [runs each, default 10]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// What is seen of the window at the time of the title's interior cell.
constexpr int TitleRow = 4, TitleColumn = 28;
constexpr unsigned long Magenta = 0xAA00AA;
constexpr double TimeoutMs = 10'000;

// The viewer closes its sound device a second after the speaker's last
// change (here: the device's opening at the first frame); idling is measured
// after that.
constexpr unsigned SettleUs = 2'000'000;
constexpr unsigned IdleUs = 5'000'000;

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The window looked at may be gone already (a program that ended early);
// that shows as the run never seeing its frame.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// The name's bytes whatever its encoding: SDL gives its windows UTF-8 names,
// which XFetchName does not return.
bool isWindowNamed(Display* display, Window window, const char* title)
{
    XTextProperty name{};
    bool found = XGetWMName(display, window, &name) && name.value && name.format == 8 &&
                 name.nitems == std::strlen(title) && std::memcmp(name.value, title, name.nitems) == 0;
    if (name.value)
        XFree(name.value);
    return found;
}

// The colour at the centre of a text cell: the 720x400 screen is shown at
// 4:3, centred in the window.
unsigned long cellColour(Display* display, Window window, int row, int column)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 0;
    int w = std::min(attributes.width, attributes.height * 4 / 3);
    int h = std::min(attributes.height, w * 3 / 4);
    int x = (attributes.width - w) / 2 + (column * 9 + 4) * w / 720;
    int y = (attributes.height - h) / 2 + (row * 16 + 8) * h / 400;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel & 0xFFFFFF;
}

// CPU time of all the process's threads so far, in nanoseconds.
double cpuNs(pid_t pid)
{
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (in >> onCpu)
            total += onCpu;
    }
    closedir(dir);
    return total;
}

// A number of kB (or a count) from a line of /proc/PID/status.
double statusField(pid_t pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    size_t length = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atof(line.c_str() + length + 1);
    return 0;
}

struct Program {
    const char* label;
    std::string path;
    const char* title;  // of its window
};

struct Run {
    double firstFrameMs, peakKb, threads, idlePercent;
};

// One start: the time its frame shows, its idle CPU, then its peak memory,
// and its end by SIGTERM (its Quit: status 0).
Run measure(Display* display, const Program& program)
{
    char directory[] = "/tmp/side-by-side-XXXXXX";
    if (!mkdtemp(directory)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    std::string sound = std::string(directory) + "/sound.f32";
    XSync(display, True);  // events of earlier runs are dropped
    double start = nowMs();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(directory) != 0)
            _exit(127);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(127);
        execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    Run run{-1, 0, 0, 0};
    Window window = 0;
    while (run.firstFrameMs < 0 && nowMs() - start < TimeoutMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !window && isWindowNamed(display, event.xmap.window, program.title))
                window = event.xmap.window;
        }
        if (window && cellColour(display, window, TitleRow, TitleColumn) == Magenta)
            run.firstFrameMs = nowMs() - start;
        else
            usleep(200);
    }
    if (run.firstFrameMs >= 0) {
        usleep(SettleUs);
        double cpu0 = cpuNs(child), wall0 = nowMs();
        usleep(IdleUs);
        double cpu1 = cpuNs(child), wall1 = nowMs();
        run.idlePercent = 100 * (cpu1 - cpu0) / 1e6 / (wall1 - wall0);
        run.peakKb = statusField(child, "VmHWM");
        run.threads = statusField(child, "Threads");
    }
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
    unlink(sound.c_str());
    rmdir(directory);
    if (run.firstFrameMs < 0) {
        std::fprintf(stderr, "side_by_side: %s showed no frame within %.0f ms\n", program.label, TimeoutMs);
        std::exit(1);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "side_by_side: %s did not end with status 0 (wait status %#x)\n", program.label, status);
        std::exit(1);
    }
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Medians {
    double firstFrameMs, peakMb, threads, idlePercent;
};

Medians medians(const std::vector<Run>& runs)
{
    std::vector<double> frame, peak, threads, idle;
    for (const Run& r : runs) {
        frame.push_back(r.firstFrameMs);
        peak.push_back(r.peakKb / 1024);
        threads.push_back(r.threads);
        idle.push_back(r.idlePercent);
    }
    return {median(frame), median(peak), median(threads), median(idle)};
}

// Runs tone_timing (beside this program) on a 60 s piece and passes on what
// it says of the lag.
bool pieceLag(const std::string& directory)
{
    std::string command = directory + "/tone_timing 60 /tmp/side-by-side-timing.f32 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return false;
    char line[512];
    bool met = false;
    while (std::fgets(line, sizeof line, out))
        if (std::strncmp(line, "lag ", 4) == 0 || std::strncmp(line, "the device", 10) == 0)
            std::fputs(line, stdout);
        else if (std::strncmp(line, "tone_timing:", 12) == 0)
            met = std::strstr(line, "goal met") != nullptr;
    std::remove("/tmp/side-by-side-timing.f32");
    return pclose(out) == 0 && met;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: side_by_side path/to/klangoscope path/to/minimal_sdl [runs each]\n");
        return 2;
    }
    char* viewer = realpath(argv[1], nullptr);  // each run starts in its own directory
    char* peer = realpath(argv[2], nullptr);
    char* self = realpath("/proc/self/exe", nullptr);
    if (!viewer || !peer || !self) {
        std::fprintf(stderr, "side_by_side: %s or %s not found\n", argv[1], argv[2]);
        return 1;
    }
    int runs = argc > 3 ? std::atoi(argv[3]) : 10;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "side_by_side: no X display (set DISPLAY, e.g. to an Xvfb)\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSetErrorHandler(ignoreError);

    const Program programs[] = {{"klangoscope", viewer, "Klangoscope"}, {"minimal SDL2", peer, "minimal"}};
    std::vector<Run> results[2];
    for (int i = 0; i < runs; ++i)
        for (int k = 0; k < 2; ++k) {
            int which = (i + k) % 2;  // each goes first in every other round
            results[which].push_back(measure(display, programs[which]));
        }
    XCloseDisplay(display);

    Medians a = medians(results[0]), b = medians(results[1]);
    std::printf("medians of %d interleaved runs each    klangoscope  minimal SDL2   ratio\n", runs);
    std::printf("exec to first frame                   %8.1f ms   %8.1f ms   %5.2fx (goal <= 1.2x)\n", a.firstFrameMs,
                b.firstFrameMs, a.firstFrameMs / b.firstFrameMs);
    std::printf("peak resident memory                  %8.1f MB   %8.1f MB   %5.2fx (goal <= 1.5x)\n", a.peakMb,
                b.peakMb, a.peakMb / b.peakMb);
    std::printf("threads                               %8.0f      %8.0f\n", a.threads, b.threads);
    std::printf("idle CPU (title screen / window)      %8.3f %%    %8.3f %%    (goal < 0.1 %%, below the peer)\n",
                a.idlePercent, b.idlePercent);

    std::string directory(self);
    directory.erase(directory.rfind('/'));
    bool lagMet = pieceLag(directory);
    std::printf("60 s piece: %s\n", lagMet ? "goal met" : "GOAL NOT MET");
    std::free(viewer);
    std::free(peer);
    std::free(self);
    return 0;
}
