// What a terminal (or line noise) sends to the terminal host: any bytes, in
// reads of any size at any times. The parser never lets a queue or a reply
// grow past its cap, and once its wait is over nothing stays pending.
#include <algorithm>
#include <string_view>

#include "fuzz.h"
#include "platform/host/terminal/input.h"

using host::terminal::InputParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    InputParser parser;
    parser.useKittyKeys(data[0] & 1);
    parser.awaitCursorReport(data[0] & 2);
    // Then reads: a byte gives the length of the next (1 to 16) and the time
    // since the last one (0 to 150 ms), the bytes after it what was read.
    int64_t now = 0;
    size_t i = 1;
    while (i < size) {
        uint8_t head = data[i++];
        size_t length = std::min<size_t>((head & 15) + 1, size - i);
        now += int64_t(head >> 4) * 10'000;
        if (now >= parser.deadlineUs())
            parser.expire(now);
        parser.feed(std::string_view(reinterpret_cast<const char*>(data + i), length), now);
        i += length;
        fuzz::expect(parser.deadlineUs() == INT64_MAX || parser.deadlineUs() > now, "a deadline already past");
        if (head & 0x08) {  // the host takes what came
            for (keyboard::Keystroke k; parser.takeKey(k);) {
            }
            for (keyboard::PointerEvent e; parser.takePointer(e);)
                fuzz::expect(e.x >= 0 && e.y >= 0, "a pointer event off the terminal");
            for (host::terminal::Reply r; parser.takeReply(r);)
                fuzz::expect(r.body.size() <= InputParser::MaxReplyBytes, "a reply past its cap");
            for (std::string p; parser.takePaste(p);) {
                fuzz::expect(p.size() <= InputParser::MaxReplyBytes + 3, "a paste past its cap");
                parser.typePaste(p);
            }
        }
    }
    parser.expire(parser.deadlineUs());
    fuzz::expect(parser.deadlineUs() == INT64_MAX, "bytes still pending after their wait");
    size_t keys = 0, pointers = 0, replies = 0, pastes = 0;
    for (std::string p; parser.takePaste(p);)
        ++pastes;
    for (keyboard::Keystroke k; parser.takeKey(k);)
        ++keys;
    for (keyboard::PointerEvent e; parser.takePointer(e);)
        ++pointers;
    for (host::terminal::Reply r; parser.takeReply(r);) {
        fuzz::expect(r.body.size() <= InputParser::MaxReplyBytes, "a reply past its cap");
        ++replies;
    }
    fuzz::expect(keys <= InputParser::MaxKeys && pointers <= InputParser::MaxPointers &&
                     replies <= InputParser::MaxReplies && pastes <= InputParser::MaxPastes,
                 "a queue past its cap");
    return 0;
}
