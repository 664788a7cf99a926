// What the terminal host decides a terminal can do, from its environment and
// its answers to the queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/terminal/capabilities.h"

namespace {

using host::terminal::Capabilities;
using host::terminal::capabilityQueries;
using host::terminal::decideCapabilities;
using host::terminal::endsReplies;
using host::terminal::Graphics;
using host::terminal::readGraphicsWord;
using host::terminal::Reply;
using host::terminal::SymbolSet;

// A reply is held as its introducer, its body and its final byte. Sixel support is parameter 4 of
// the device attributes, which must be matched as a whole: the 64 here contains the digit but does
// not announce sixel.
const Reply Da1Plain{'[', "?64;1;2;6;9;15;22", 'c'};  // xterm as a VT420: no sixel
const Reply Da1Sixel{'[', "?63;1;2;4;6;9;15;22", 'c'};
// The 31 repeats the image id sent in the query, which ties the answer to it. Any answer other
// than OK is an error message, even though the terminal understood enough to reply.
const Reply KittyOk{'_', "Gi=31;OK", 0};
const Reply KittyRefused{'_', "Gi=31;EINVAL:unsupported", 0};
// In a mode report, 2 after the mode number means known but currently off, which is enough to use
// it; 0 means the mode is not recognised.
const Reply SyncKnown{'[', "?2026;2$", 'y'};
const Reply SyncUnknown{'[', "?2026;0$", 'y'};
// No keyboard flags are set, but the answer itself shows that the terminal knows the protocol.
const Reply KittyKeys{'[', "?0", 'u'};
const Reply CellSize{'[', "6;20;10", 't'};  // 20 high, 10 wide

// Builds the window size as TIOCGWINSZ would report it. Zero pixel sizes, the default, stand for a
// terminal that does not give them.
winsize cells(unsigned short columns, unsigned short rows, unsigned short xpixel = 0, unsigned short ypixel = 0)
{
    winsize w{};
    w.ws_col = columns, w.ws_row = rows, w.ws_xpixel = xpixel, w.ws_ypixel = ypixel;
    return w;
}

TEST(TerminalCapabilities, TheQueriesEndWithThePrimaryDeviceAttributes)
{
    std::string_view q = capabilityQueries();
    // This query has to come last. Practically every terminal answers it and answers come in
    // order, so its reply shows that no earlier query will still be answered, and nothing has to
    // wait for a silent one.
    EXPECT_TRUE(q.ends_with("\x1b[c"));
    for (std::string_view part : {"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", "\x1b[?2026$p", "\x1b[?u", "\x1b[16t"})
        EXPECT_NE(q.find(part), std::string_view::npos) << part;
    EXPECT_TRUE(endsReplies(Da1Plain));
    EXPECT_FALSE(endsReplies(KittyKeys));
    EXPECT_FALSE(endsReplies(CellSize));
    // The final byte alone is not enough: a sequence ending in c with an empty body is not a
    // device attributes reply.
    EXPECT_FALSE(endsReplies(Reply{'[', "", 'c'}));
}

TEST(TerminalCapabilities, FromTheEnvironmentAndTheReplies)
{
    // The notice field says only whether a message for the user is expected, not what it says.
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        std::vector<Reply> replies;
        winsize size;
        Capabilities expected;
        bool notice = false;
    };
    // The defaults describe the plainest terminal: no known cell size, Unicode symbols, no
    // synchronized updates and no kitty keyboard, so each case names only what differs.
    auto caps = [](Graphics g, bool trueColor, int cw = 0, int ch = 0, SymbolSet set = SymbolSet::Unicode,
                   bool sync = false, bool keys = false) {
        Capabilities c;
        c.graphics = g, c.trueColor = trueColor, c.cellWidth = cw, c.cellHeight = ch, c.symbols = set;
        c.synchronizedUpdate = sync, c.kittyKeyboard = keys;
        return c;
    };
    // The cell size is the window's pixels divided by its cells: 800 / 80 = 10 and 500 / 25 = 20.
    // A kitty answer wins over sixel in the same replies. Colour is judged separately from
    // graphics: TERM=xterm alone gives no 24-bit colour, while xterm-256color or a COLORTERM of
    // truecolor or 24bit does. The Linux console is the exception, where COLORTERM is ignored.
    const Case cases[] = {
        {"xterm -ti vt340: sixel from DA1, the cell from TIOCGWINSZ",
         {"TERM=xterm"},
         {Da1Sixel},
         cells(80, 25, 800, 500),
         caps(Graphics::Sixel, false, 10, 20)},
        {"the cell from CSI 16 t when the winsize has no pixels",
         {"TERM=xterm-256color"},
         {CellSize, Da1Sixel},
         cells(80, 25),
         caps(Graphics::Sixel, true, 10, 20)},
        {"kitty answers its query: preferred to sixel; its keyboard and mode 2026",
         {"TERM=xterm-kitty"},
         {KittyOk, SyncKnown, KittyKeys, Da1Sixel},
         cells(80, 25, 800, 500),
         caps(Graphics::Kitty, true, 10, 20, SymbolSet::Unicode, true, true)},
        {"an error to the kitty query is no kitty",
         {"TERM=xterm-256color"},
         {KittyRefused, SyncUnknown, Da1Plain},
         cells(80, 25, 800, 500),
         caps(Graphics::Symbols, true, 10, 20)},
        {"iTerm2 by its name",
         {"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"},
         {Da1Plain},
         cells(80, 25, 1600, 1000),
         caps(Graphics::Iterm, true, 20, 40)},
        {"iTerm2 over SSH",
         {"TERM=xterm-256color", "LC_TERMINAL=iTerm2"},
         {Da1Plain},
         cells(80, 25, 800, 500),
         caps(Graphics::Iterm, true, 10, 20)},
        {"sixel from the terminal database (foot), 24-bit from COLORTERM",
         {"TERM=foot", "COLORTERM=truecolor"},
         {Da1Plain},
         cells(80, 25, 800, 500),
         caps(Graphics::Sixel, true, 10, 20)},
        {"COLORTERM=24bit",
         {"TERM=xterm", "COLORTERM=24bit"},
         {Da1Plain},
         cells(80, 25),
         caps(Graphics::Symbols, true)},
        {"images but no cell size: symbols, and a notice",
         {"TERM=xterm"},
         {Da1Sixel},
         cells(80, 25),
         caps(Graphics::Symbols, false),
         true},
        {"the Linux console: 16 colours, the PC font's symbols, whatever it answers",
         {"TERM=linux", "COLORTERM=truecolor"},
         {Reply{'[', "?6", 'c'}},
         cells(80, 25),
         caps(Graphics::Symbols, false, 0, 0, SymbolSet::PcFont)},
        {"a terminal that answers nothing", {}, {}, cells(80, 25), caps(Graphics::Symbols, false)},
        {"a TERM= as a prefix of another variable is not TERM",
         {"TERMINAL=xterm-kitty", "TERM_PROGRAM=Apple_Terminal", "TERM=xterm"},
         {Da1Plain},
         cells(80, 25, 800, 500),
         caps(Graphics::Symbols, false, 10, 20)},
    };
    for (const Case& c : cases) {
        // The last argument is the user's own choice of graphics; without one, the environment and
        // the replies decide.
        Capabilities got = decideCapabilities(c.environment, c.replies, c.size, std::nullopt);
        EXPECT_EQ(got.notice.empty(), !c.notice) << c.what << ": " << got.notice;
        // The notice has been checked by its presence alone. Clearing it keeps its wording out of
        // the comparison below, where the expected values have none.
        got.notice.clear();
        EXPECT_EQ(got, c.expected) << c.what << ": graphics " << int(got.graphics) << " trueColor " << got.trueColor
                                   << " cell " << got.cellWidth << "x" << got.cellHeight << " sync "
                                   << got.synchronizedUpdate << " keys " << got.kittyKeyboard;
    }
}

TEST(TerminalCapabilities, TheUsersChoiceOverridesWhenTheCellCanBeSized)
{
    const std::vector<std::string> kitty = {"TERM=xterm-kitty"};
    // The pixel sizes make the cell 10 by 20, so each choice can be honoured, including those the
    // terminal never announced.
    for (Graphics chosen : {Graphics::Sixel, Graphics::Kitty, Graphics::Iterm, Graphics::Symbols}) {
        EXPECT_EQ(decideCapabilities(kitty, {KittyOk}, cells(80, 25, 800, 500), chosen).graphics, chosen);
        // The console too, if the user says so.
        EXPECT_EQ(decideCapabilities({"TERM=linux"}, {}, cells(80, 25, 800, 500), chosen).graphics, chosen);
    }
    // Here neither the window size nor a reply gives the cell's size. Images could not be fitted
    // to the text grid, so even an explicit choice falls back to symbols, with a notice that says
    // why.
    Capabilities unsized = decideCapabilities(kitty, {KittyOk}, cells(80, 25), Graphics::Sixel);
    EXPECT_EQ(unsized.graphics, Graphics::Symbols);
    EXPECT_NE(unsized.notice.find("cell size"), std::string::npos);
}

TEST(TerminalCapabilities, TheGraphicsWord)
{
    EXPECT_EQ(readGraphicsWord("sixel").graphics, Graphics::Sixel);
    EXPECT_EQ(readGraphicsWord("kitty").graphics, Graphics::Kitty);
    EXPECT_EQ(readGraphicsWord("iterm").graphics, Graphics::Iterm);
    EXPECT_EQ(readGraphicsWord("symbols").graphics, Graphics::Symbols);
    // The word must match exactly: other capitals, an added letter or a trailing space are
    // refused, and so is an empty word.
    for (const char* bad : {"", "Sixel", "sixels", "blocks", "kitty "}) {
        auto word = readGraphicsWord(bad);
        EXPECT_FALSE(word.graphics) << bad;
        // The refusal lists the accepted words, so this text has to change along with them.
        EXPECT_NE(word.refusal.find("sixel, kitty, iterm or symbols"), std::string::npos) << word.refusal;
    }
}

}  // namespace
