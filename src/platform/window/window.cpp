/*
 * Composes the window's title and passes it, like the fullscreen switch, to the current host.
 */
#include "platform/window/window.h"

#include <string>

#include "platform/host/host.h"

void window::setTitle(const char* musicFile, const char* taken)
{
    std::string title = host::program().title;
    if (musicFile) {
        std::string path = musicFile;
        std::string what = taken ? std::string(" (") + taken + ")" : "";
        // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept.
        title = path.substr(path.find_last_of('/') + 1) + what + " \u2014 " + title;
    }
    host::current().setTitle(title);
}

void window::setFullscreen(bool on) { host::current().setFullscreen(on); }
