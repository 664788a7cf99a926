#include "platform/host/web/web_host.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/host/web/browser.h"
#include "platform/host/web/keyboard.h"
#include "platform/video/screen_point.h"

namespace host::web {

namespace {

// The longest path of a file added from outside that the host takes.
constexpr int MaxPathBytes = 4096;

// A wait from now until `us`, in the page's milliseconds; for ever for INT64_MAX.
double waitMs(int64_t us, int64_t nowUs)
{
    return us == INT64_MAX ? -1.0 : double(std::max<int64_t>(0, us - nowUs)) / 1000.0;
}

}  // namespace

Host* makeHost() { return new WebHost; }

// The canvas is always there. The audio context is made now, so that the
// first key or click can let it run.
bool WebHost::startVideo()
{
    output.open();
    return true;
}

int64_t WebHost::nowUs() { return pageClockUs(); }

// The browser runs while the program waits: the page stays alive, and a
// deadline is met as closely as the browser's timers allow. A late wake-up
// moves nothing that is heard: the speaker is stamped with machine time.
void WebHost::waitEventUntil(int64_t us) { web_wait(waitMs(us, nowUs())); }

// The step table is made in a task after the first frame's, which the browser
// has shown by then, so that it does not hold the first frame up.
int64_t WebHost::feedSound(int64_t nowUs, int64_t quietUntilUs)
{
    if (framed)
        output.prepare();
    return output.pump(nowUs, quietUntilUs);
}

bool WebHost::inputWaiting() { return web_input_waiting() != 0; }

bool WebHost::pollKey(Keystroke& key)
{
    char code[32], name[32];
    for (int mods; (mods = web_take_key(code, sizeof code, name, sizeof name)) >= 0;) {
        keyboard::Modifiers modifiers{(mods & Shift) != 0, (mods & Ctrl) != 0, (mods & Alt) != 0,
                                      (mods & NumLock) != 0};
        if (auto stroke = keystrokeOf(code, name, modifiers)) {
            key = *stroke;
            return true;
        }
    }
    return false;
}

// The page gives points on the canvas's CSS box, which is the picture at 4:3.
bool WebHost::pollPointer(PointerEvent& event)
{
    int button, wheel;
    double x, y, width, height;
    for (int kind; (kind = web_take_pointer(&button, &wheel, &x, &y, &width, &height)) >= 0;) {
        auto point = video::screenPoint(x, y, {0, 0, width, height}, presenter.showsGraphics());
        if (!point || kind > PointerEvent::Wheel || button > int(keyboard::PointerButton::Middle))
            continue;
        event = {PointerEvent::Kind(kind), keyboard::PointerButton(button), point->x, point->y, int16_t(wheel)};
        return true;
    }
    return false;
}

bool WebHost::pollDrop(std::string& path)
{
    char buffer[MaxPathBytes];
    int length = web_take_file(buffer, sizeof buffer);
    if (length < 0)
        return false;
    path.assign(buffer, size_t(length));
    return true;
}

void WebHost::dropNotTaken(const std::string& path) { web_file_not_taken(path.c_str()); }

std::string WebHost::startDirectory()
{
    char path[MaxPathBytes];
    return getcwd(path, sizeof path) ? path : "";
}

void WebHost::setTitle(const std::string& title) { web_set_title(title.c_str()); }

void WebHost::setFullscreen(bool on) { web_set_fullscreen(on); }

}  // namespace host::web
