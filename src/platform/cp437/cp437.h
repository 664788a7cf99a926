// Code page 437, the PC's character set, as data: what each of the 256 codes
// looks like in Unicode, and the way back for file names and typed text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// The Unicode character that code c shows as (0 for code 0, which is blank).
char32_t toUnicode(uint8_t c);

// The UTF-8 form of the character u, added to `out`.
void appendUtf8(std::string& out, char32_t u);

// Codes as the UTF-8 text of the characters they show (code 0 as a blank).
std::string toUtf8(std::string_view codes);

// The code that shows the character u, or -1 when code page 437 has none.
int fromUnicode(char32_t u);

// The character at s[i] of a UTF-8 text, moving i past it; U+FFFD (and one
// byte on) for a malformed, overlong or surrogate sequence.
char32_t nextUtf8(std::string_view s, size_t& i);

// A UTF-8 text shown in code page 437: '?' stands for every character (or
// invalid byte) that has no code, and for control characters.
std::string fromUtf8(std::string_view utf8);

}  // namespace cp437
