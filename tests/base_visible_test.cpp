// Text from files and names shown on a terminal: every control character as
// an escape, everything else as it is.
#include <gtest/gtest.h>

#include "base/visible.h"

namespace {

TEST(Visible, ControlCharactersBecomeEscapes)
{
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"Solo-Right", "Solo-Right"},
        {"F\xc3\xbcr Elise", "F\xc3\xbcr Elise"},  // UTF-8 letters stay
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"\x1b[2J", "\\x1b[2J"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},          // CSI as a C1 control in UTF-8
        {"\xc2\xa0", "\xc2\xa0"},  // a no-break space is no control
        {"end\xc2", "end\xc2"},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::visible(c.text), c.shown) << c.shown;
}

}  // namespace
