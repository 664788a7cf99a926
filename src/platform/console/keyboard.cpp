#include <array>
#include <string>

#include "platform/console/console.h"
#include "platform/console/pump.h"
#include "platform/host/host.h"

namespace {

// The BIOS type-ahead buffer holds 15 keystrokes; further keys are dropped.
// Pointer events wait in the same buffer, so that their order with the keys
// holds.
constexpr int BufferSize = 15;
struct Input {
    bool pointer;  // else a keystroke
    host::Keystroke key;
    PointerEvent event;
};
std::array<Input, BufferSize> buffer;
int head = 0, count = 0;
int pendingScan = -1;  // second byte of an extended key, owed to getch

// A dropped file is kept only while readInput waits for one.
bool takingDrops = false;
std::string droppedFile;

void put(const Input& input)
{
    if (count < BufferSize) {
        buffer[(head + count) % BufferSize] = input;
        ++count;
    }
}

Input take()
{
    Input input = buffer[head];
    head = (head + 1) % BufferSize;
    --count;
    return input;
}

// What the key functions see of an entry: a press is a keystroke.
host::Keystroke asKey(const Input& input)
{
    return input.pointer ? host::Keystroke{0, console::PointerScan} : input.key;
}

// Passes by the releases and wheel turns before the next keystroke or press,
// which are not for the key functions; true when one is waiting.
bool keyWaiting()
{
    pumpHost();
    while (count > 0 && buffer[head].pointer && buffer[head].event.kind != PointerEvent::Press)
        take();
    return count > 0;
}

void waitForKeystroke()
{
    while (!keyWaiting())
        host::current().waitForInput();
}

}  // namespace

void pumpHost()
{
    host::Host& h = host::current();
    Input input{};
    while (h.pollKey(input.key))
        put({false, input.key, {}});
    while (h.pollPointer(input.event))
        put({true, {}, input.event});
    for (std::string path; h.pollDrop(path);)
        if (takingDrops && droppedFile.empty())
            droppedFile = path;
        else
            h.dropNotTaken(path);
    if (h.quitRequested())
        console::quitProgram();
}

int kbhit()
{
    bool waiting = keyWaiting();
    return pendingScan >= 0 || waiting;
}

int getch()
{
    if (pendingScan >= 0) {
        int code = pendingScan;
        pendingScan = -1;
        return code;
    }
    waitForKeystroke();
    host::Keystroke key = asKey(take());
    if (key.ch == 0)
        pendingScan = key.scan;
    return key.ch;
}

int bioskey(int cmd)
{
    if (cmd == 1) {
        if (!keyWaiting())
            return 0;
        host::Keystroke key = asKey(buffer[head]);
        return key.scan << 8 | key.ch;
    }
    waitForKeystroke();
    host::Keystroke key = asKey(take());
    return key.scan << 8 | key.ch;
}

int console::readInput(PointerEvent& pointer, std::string* dropped)
{
    takingDrops = dropped != nullptr;
    droppedFile.clear();
    pumpHost();
    while (count == 0 && droppedFile.empty()) {
        host::current().waitForInput();
        pumpHost();
    }
    takingDrops = false;
    if (count == 0) {
        *dropped = std::move(droppedFile);
        droppedFile.clear();
        return console::DroppedFile;
    }
    Input input = take();
    if (input.pointer) {
        pointer = input.event;
        return console::PointerInput;
    }
    return input.key.scan << 8 | input.key.ch;
}
