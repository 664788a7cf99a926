// Code page 437 as data: every code's character and the way back, and UTF-8
// text shown in it, malformed bytes and all.
#include "platform/cp437/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437, EveryCodeComesBackFromItsCharacter)
{
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(cp437::fromUnicode(cp437::toUnicode(uint8_t(c))), c);
    }
    struct Case {
        uint8_t code;
        char32_t shown;
    };
    const Case cases[] = {
        {0x00, 0},      {0x01, 0x263A}, {0x0D, 0x266A}, {0x41, 'A'},    {0x7F, 0x2302},
        {0x82, 0x00E9}, {0xB0, 0x2591}, {0xC9, 0x2554}, {0xDB, 0x2588}, {0xFF, 0x00A0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437::toUnicode(c.code), c.shown) << int(c.code);
    EXPECT_EQ(cp437::fromUnicode(0x20AC), -1) << "the euro sign has no code";
}

TEST(Cp437, Utf8TextIsShownInTheCodePage)
{
    struct Case {
        std::string utf8, shown;
    };
    const Case cases[] = {
        {"TUNE.MUS", "TUNE.MUS"},
        {"caf\xC3\xA9", "caf\x82"},
        {"\xE2\x96\x91\xE2\x95\x94", "\xB0\xC9"},
        {"5\xE2\x82\xAC", "5?"},  // no code for it
        {"a\tb\x7F", "a?b?"},     // control characters
        {"\xFF"
         "a",
         "?a"},                       // not a first byte
        {"\xC0\xAF", "??"},           // overlong
        {"\xED\xA0\x80", "???"},      // a surrogate
        {"x\xE2\x82", "x??"},         // cut short at the end
        {"\xF0\x9F\x8E\xB5!", "?!"},  // beyond the code page
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437::fromUtf8(c.utf8), c.shown) << c.utf8;
}

}  // namespace
