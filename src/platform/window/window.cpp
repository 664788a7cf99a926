/*
 * Passes title and fullscreen requests to the current host.
 */
#include "platform/window/window.h"

#include <string>

#include "platform/host/host.h"

void window::setTitle(const char* musicFile)
{
    std::string title = host::program().title;
    if (musicFile) {
        std::string path = musicFile;
        // Without a slash, npos + 1 wraps to 0 and keeps the whole name.
        title = path.substr(path.find_last_of('/') + 1) + " \u2014 " + title;
    }
    host::current().setTitle(title);
}

void window::setFullscreen(bool on) { host::current().setFullscreen(on); }
