/*
 * Copies text byte by byte, replacing control characters with printable escapes. Other bytes from
 * 0x80 up pass unchanged, so ordinary UTF-8 stays readable.
 */
#include "base/visible.h"

#include <cstdio>

namespace base {

namespace {

void escape(std::string& out, unsigned char byte)
{
    switch (byte) {
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default: break;
    }
    char code[8];
    // Four characters and the terminator, so the buffer suffices: 0x1B becomes \x1b.
    std::snprintf(code, sizeof code, "\\x%02x", byte);
    out += code;
}

}  // namespace

std::string visible(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // At the end of the text this is 0, so a final lone 0xC2 is copied as it is.
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte < 0x20 || byte == 0x7F) {
            escape(out, byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080 to U+009F
            escape(out, byte);
            escape(out, next);
            ++i;
        } else {
            out += char(byte);
        }
    }
    return out;
}

}  // namespace base
