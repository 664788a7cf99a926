// The US layout's keys by the characters they type: the scan code of a
// character a terminal sends, which names no key.
#include "platform/keyboard/us_layout.h"

#include <gtest/gtest.h>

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
