// The US layout's keys by the characters they type: the scan code of a
// character a terminal sends, which names no key; and a typed character's keystroke.
#include "platform/keyboard/typed.h"
#include "platform/keyboard/us_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

using keyboard::Key;

TEST(UsLayout, EachCharacterHasTheKeyThatTypesIt)
{
    const std::pair<char32_t, Key> cases[] = {
        {'a', Key::A},
        {'Z', Key::Z},
        {'1', Key::Digit1},
        {'!', Key::Digit1},
        {'0', Key::Digit0},
        {')', Key::Digit0},
        {'@', Key::Digit2},
        {'(', Key::Digit9},
        {'-', Key::Minus},
        {'_', Key::Minus},
        {'+', Key::Equals},
        {'{', Key::LeftBracket},
        {']', Key::RightBracket},
        {':', Key::Semicolon},
        {'"', Key::Apostrophe},
        {'~', Key::Grave},
        {'|', Key::Backslash},
        {'<', Key::Comma},
        {'.', Key::Period},
        {'?', Key::Slash},
        {' ', Key::Space},
        {U'\u00e9', Key::None},
        {'\r', Key::None},
        {0, Key::None},
        {U'\u0161', Key::None},
    };
    for (const auto& [c, key] : cases)
        EXPECT_EQ(keyboard::usLayoutKey(c), key) << int(c);
}

}  // namespace

// A character's keystroke, for every host: the code page 437 code with the
// scan code of the key the host saw, or of the US layout's key for it.
TEST(Typed, ACharacterIsItsCodeAndItsKeysScanCode)
{
    using keyboard::Keystroke;
    struct Case {
        char32_t c;
        Key place;
        std::optional<Keystroke> expected;
    };
    const Case cases[] = {
        {'a', Key::None, Keystroke{'a', 0x1E}},
        {'A', Key::None, Keystroke{'A', 0x1E}},
        {'?', Key::None, Keystroke{'?', 0x35}},
        {' ', Key::None, Keystroke{' ', 0x39}},
        {'z', Key::Y, Keystroke{'z', 0x15}},              // a layout that moves the letter: the key seen
        {U'\u00e9', Key::None, Keystroke{0x82, 0}},       // no US key types it alone
        {U'\u00e9', Key::Digit2, Keystroke{0x82, 0x03}},  // the French layout's 2
        {'\r', Key::Enter, std::nullopt},                 // a control character is a named key's
        {0x1B, Key::None, std::nullopt},
        {U'\u0161', Key::S, std::nullopt},  // code page 437 lacks it
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyboard::typed(c.c, c.place), c.expected) << int(c.c);
}
