#include <array>
#include <string>

#include "platform/console/console.h"
#include "platform/console/pump.h"
#include "platform/host/host.h"

namespace {

// The BIOS type-ahead buffer holds 15 keystrokes; further keys are dropped.
constexpr int BufferSize = 15;
std::array<host::Keystroke, BufferSize> buffer;
int head = 0, count = 0;
int pendingScan = -1;  // second byte of an extended key, owed to getch

// A dropped file is kept only while bioskeyordrop waits for one.
bool takingDrops = false;
std::string droppedFile;

host::Keystroke take()
{
    host::Keystroke key = buffer[head];
    head = (head + 1) % BufferSize;
    --count;
    return key;
}

void waitForKeystroke()
{
    pumpHost();
    while (count == 0) {
        host::current().waitForInput();
        pumpHost();
    }
}

}  // namespace

void pumpHost()
{
    host::Host& h = host::current();
    host::Keystroke key;
    while (h.pollKey(key))
        if (count < BufferSize) {
            buffer[(head + count) % BufferSize] = key;
            ++count;
        }
    for (std::string path; h.pollDrop(path);)
        if (takingDrops && droppedFile.empty())
            droppedFile = path;
        else
            h.dropNotTaken(path);
    if (h.quitRequested())
        quitProgram();
}

int kbhit()
{
    pumpHost();
    return pendingScan >= 0 || count > 0;
}

int getch()
{
    if (pendingScan >= 0) {
        int code = pendingScan;
        pendingScan = -1;
        return code;
    }
    waitForKeystroke();
    host::Keystroke key = take();
    if (key.ch == 0)
        pendingScan = key.scan;
    return key.ch;
}

int bioskey(int cmd)
{
    if (cmd == 1) {
        pumpHost();
        return count > 0 ? buffer[head].scan << 8 | buffer[head].ch : 0;
    }
    waitForKeystroke();
    host::Keystroke key = take();
    return key.scan << 8 | key.ch;
}

int bioskeyordrop(std::string& dropped)
{
    takingDrops = true;
    droppedFile.clear();
    pumpHost();
    while (count == 0 && droppedFile.empty()) {
        host::current().waitForInput();
        pumpHost();
    }
    takingDrops = false;
    if (count > 0) {
        host::Keystroke key = take();
        return key.scan << 8 | key.ch;
    }
    dropped = std::move(droppedFile);
    droppedFile.clear();
    return DroppedFile;
}
