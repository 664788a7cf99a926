/*
 * Maps a character back to its key: letters and 1 to 9 by arithmetic on the order of Key, the rest
 * by searching a small table. The Shift state that the character implies is not returned.
 */
#include "platform/keyboard/us_layout.h"

#include <string_view>

namespace keyboard {

Key usLayoutKey(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return Key(int(Key::A) + int(c - 'a'));
    if (c >= 'A' && c <= 'Z')
        return Key(int(Key::A) + int(c - 'A'));
    if (c >= '1' && c <= '9')
        return Key(int(Key::Digit1) + int(c - '1'));
    // Each key's two characters, without and with Shift.
    struct Pair {
        std::string_view chars;
        Key key;
    };
    // Zero stands here with its shifted sign because the range above ends at 9.
    static constexpr Pair keys[] = {
        {"0)", Key::Digit0},      {"!", Key::Digit1},        {"@", Key::Digit2},     {"#", Key::Digit3},
        {"$", Key::Digit4},       {"%", Key::Digit5},        {"^", Key::Digit6},     {"&", Key::Digit7},
        {"*", Key::Digit8},       {"(", Key::Digit9},        {"-_", Key::Minus},     {"=+", Key::Equals},
        {"[{", Key::LeftBracket}, {"]}", Key::RightBracket}, {";:", Key::Semicolon}, {"'\"", Key::Apostrophe},
        {"`~", Key::Grave},       {"\\|", Key::Backslash},   {",<", Key::Comma},     {".>", Key::Period},
        {"/?", Key::Slash},       {" ", Key::Space},
    };
    // Must precede the cast to char below, which could cut U+0121 down to 0x21 and find '!'.
    if (c > 0x7F)
        return Key::None;
    for (const Pair& pair : keys)
        if (pair.chars.find(char(c)) != std::string_view::npos)
            return pair.key;
    return Key::None;
}

}  // namespace keyboard
