/*
 * Feeds a test's script to the program as its input. The helpers append steps to one queue, and
 * the polls look only at its front, so a step of another kind or one not yet due holds back
 * everything behind it. Actions run only when the program sleeps or waits, never from a poll.
 */
#include "platform/host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/keyboard/typed.h"

namespace host {

// Steps stay in the order of the calls, not of their times: a key for 50 queued after one for 100
// is taken only once the clock reaches 100.
void HeadlessHost::key(uint8_t ch, uint8_t scan, int64_t atUs) { script.push_back({atUs, {ch, scan}, {}, {}, {}}); }

void HeadlessHost::drop(std::string path, int64_t atUs) { script.push_back({atUs, {}, {}, std::move(path), {}}); }

void HeadlessHost::point(PointerEvent event, int64_t atUs) { script.push_back({atUs, {}, {}, {}, event}); }

// A character no keystroke types is a mistake in the test, told at once.
void HeadlessHost::type(std::string_view text, int64_t atUs)
{
    for (char c : text) {
        auto stroke = keyboard::typed(static_cast<unsigned char>(c));
        if (!stroke) {
            std::fprintf(stderr, "headless host: no keystroke types character %d\n", c);
            std::abort();
        }
        key(stroke->ch, stroke->scan, atUs);
    }
}

void HeadlessHost::then(std::function<void()> action) { script.push_back({0, {}, std::move(action), {}, {}}); }

void HeadlessHost::sleepUntil(int64_t us)
{
    runDueActions();
    OfflineHost::sleepUntil(us);
}

// The program waits for a key: time jumps to the next scripted one. A wait with
// nothing left in the script would never end, so the test stops loudly instead.
void HeadlessHost::waitForInput()
{
    runDueActions();
    if (script.empty() && !quit) {
        std::fputs("headless host: the program waits for a key, but none is scripted\n", stderr);
        std::abort();
    }
    // The maximum keeps time from running back: with the clock at 500, a step for 0 leaves it at
    // 500.
    if (!script.empty())
        clockUs = std::max(clockUs, script.front().atUs);
}

bool HeadlessHost::pollKey(Keystroke& key)
{
    if (script.empty() || script.front().action || !script.front().dropped.empty() || script.front().pointer ||
        script.front().atUs > clockUs)
        return false;
    key = script.front().key;
    script.pop_front();
    return true;
}

bool HeadlessHost::pollPointer(PointerEvent& event)
{
    if (script.empty() || !script.front().pointer || script.front().atUs > clockUs)
        return false;
    event = *script.front().pointer;
    script.pop_front();
    return true;
}

bool HeadlessHost::pollDrop(std::string& path)
{
    if (script.empty() || script.front().dropped.empty() || script.front().atUs > clockUs)
        return false;
    path = std::move(script.front().dropped);
    script.pop_front();
    return true;
}

void HeadlessHost::speaker(int64_t atUs, uint32_t divisor)
{
    // The base call comes first, as the callback is handed the last entry of the record.
    OfflineHost::speaker(atUs, divisor);
    if (onSpeaker)
        onSpeaker(speakerChanges.back());
}

void HeadlessHost::runDueActions()
{
    while (!script.empty() && script.front().action) {
        // Moved out and popped before it runs, so the action may itself add steps or wait.
        auto action = std::move(script.front().action);
        script.pop_front();
        action();
    }
}

}  // namespace host
