// Start-up time of the real program: from starting it to its window showing
// the title screen, over several runs. Needs an X server (DISPLAY), such as
// Xvfb; each run starts the program in an empty temporary directory and ends
// it with SIGTERM once the title is there.
//
//   startup path/to/klangoscope [runs]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What is seen of the window at the time of the title's interior cell.
constexpr int TitleRow = 4, TitleColumn = 28;
constexpr unsigned long Magenta = 0xAA00AA;
constexpr double TimeoutMs = 10'000;

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The window looked at may be gone already (a program that ended early);
// that shows as the run never seeing its title.
int ignoreError(Display*, XErrorEvent*) { return 0; }

bool isProgramWindow(Display* display, Window window)
{
    char* name = nullptr;
    bool found = XFetchName(display, window, &name) && name && std::strcmp(name, "Klangoscope") == 0;
    XFree(name);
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

struct Run {
    double mappedMs, titleMs;
};

// One start: the time its window is mapped, and the time the title shows.
Run measure(Display* display, const char* program)
{
    char directory[] = "/tmp/startup-XXXXXX";
    if (!mkdtemp(directory)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    XSync(display, True);  // events of earlier runs are dropped
    double start = nowMs();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(directory) != 0)
            _exit(127);
        if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(127);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }

    Run run{-1, -1};
    Window window = 0;
    while (run.titleMs < 0 && nowMs() - start < TimeoutMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !window && isProgramWindow(display, event.xmap.window)) {
                window = event.xmap.window;
                run.mappedMs = nowMs() - start;
            }
        }
        if (window && cellColour(display, window, TitleRow, TitleColumn) == Magenta)
            run.titleMs = nowMs() - start;
        else
            usleep(200);
    }
    kill(child, SIGTERM);
    int status;
    waitpid(child, &status, 0);
    rmdir(directory);
    if (run.titleMs < 0) {
        std::fprintf(stderr, "startup: the title did not show within %.0f ms\n", TimeoutMs);
        std::exit(1);
    }
    // SIGTERM is the program's Quit: it ends with status 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup: the program did not end with status 0 (wait status %#x)\n", status);
        std::exit(1);
    }
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup path/to/klangoscope [runs]\n");
        return 2;
    }
    char* program = realpath(argv[1], nullptr);  // each run starts in its own directory
    if (!program) {
        std::perror(argv[1]);
        return 1;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup: no X display (set DISPLAY, e.g. to an Xvfb)\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSetErrorHandler(ignoreError);

    std::vector<double> mapped, title;
    for (int i = 0; i < runs; ++i) {
        Run run = measure(display, program);
        mapped.push_back(run.mappedMs);
        title.push_back(run.titleMs);
    }
    std::printf("runs: %d\n", runs);
    std::printf("window shown:  median %6.1f ms, worst %6.1f ms\n", median(mapped),
                *std::max_element(mapped.begin(), mapped.end()));
    std::printf("title on it:   median %6.1f ms, worst %6.1f ms (target: 250 ms)\n", median(title),
                *std::max_element(title.begin(), title.end()));
    XCloseDisplay(display);
    std::free(program);
    return 0;
}
