// What the terminal host decides a terminal can do, from its environment and
// its answers to the queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/terminal/capabilities.h"

namespace {

using host::terminal::Capabilities;
using host::terminal::capabilityQueries;
using host::terminal::ColourDepth;
using host::terminal::decideCapabilities;
using host::terminal::endsReplies;
using host::terminal::Graphics;
using host::terminal::readGraphicsWord;
using host::terminal::Reply;
using host::terminal::SymbolSet;

// The two device attributes answers differ where it matters in one parameter: 4 stands for sixel
// graphics and is in the second list alone. Both start with the ? of a private reply and end with
// c.
const Reply Da1Plain{'[', "?64;1;2;6;9;15;22", 'c'};  // xterm as a VT420: no sixel
const Reply Da1Sixel{'[', "?63;1;2;4;6;9;15;22", 'c'};
// The number 31 is the id that the kitty query sends (i=31), so these answers belong to that
// query. OK and an error both prove that something replied, but only OK counts as support. Replies
// that are strings rather than CSI sequences have 0 in place of a final character.
const Reply KittyOk{'_', "Gi=31;OK", 0};
const Reply KittyRefused{'_', "Gi=31;EINVAL:unsupported", 0};
// In a mode report the digit after the mode number is its state: 2 means known but switched off,
// which is enough for synchronized updates to be usable, and 0 means the mode is not recognised.
const Reply SyncKnown{'[', "?2026;2$", 'y'};
const Reply SyncUnknown{'[', "?2026;0$", 'y'};
// The flags are 0 because no keyboard enhancement is on yet. That the terminal answers at all is
// what shows it has the protocol.
const Reply KittyKeys{'[', "?0", 'u'};
const Reply CellSize{'[', "6;20;10", 't'};  // 20 high, 10 wide
const Reply XtermVersion{'P', ">|XTerm(379)", 0};
const Reply TmuxVersion{'P', ">|tmux 3.3a", 0};
// The answer to XTGETTCAP gives both the capability's name and its value in hex.
const Reply Tcap256{'P', "1+r636f6c6f7273=323536", 0};
constexpr ColourDepth Ansi16 = ColourDepth::Ansi16, Palette256 = ColourDepth::Palette256,
                      Direct = ColourDepth::TrueColour;

// With the pixel arguments left out the size holds zero pixels, as from a terminal that does not
// report them, so no cell size can be worked out from it.
winsize cells(unsigned short columns, unsigned short rows, unsigned short xpixel = 0, unsigned short ypixel = 0)
{
    winsize w{};
    w.ws_col = columns, w.ws_row = rows, w.ws_xpixel = xpixel, w.ws_ypixel = ypixel;
    return w;
}

TEST(TerminalCapabilities, TheQueriesEndWithThePrimaryDeviceAttributes)
{
    // The device attributes query goes last because terminals answer in order and practically all
    // of them answer this one: once its reply is in, no earlier query is still waiting for one.
    std::string q = capabilityQueries({"TERM=xterm"});
    EXPECT_TRUE(q.ends_with("\x1b[c"));
    // The kitty query is an APC string, which tmux takes as a title, so it must be left out there.
    // Each variable is tried by itself, since any of the three has to be enough to recognise a
    // multiplexer.
    for (const char* multiplexer : {"TMUX=/tmp/tmux-0/default,1,0", "TERM=screen-256color", "TERM=tmux-256color"})
        EXPECT_EQ(capabilityQueries({multiplexer}).find("\x1b_G"), std::string::npos) << multiplexer << ": no title";
    for (std::string_view part : {"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\", "\x1b[?2026$p", "\x1b[?u", "\x1b[16t"})
        EXPECT_NE(q.find(part), std::string_view::npos) << part;
    // Stopping at the keyboard or cell size answer would lose the replies still to come.
    EXPECT_TRUE(endsReplies(Da1Plain));
    EXPECT_FALSE(endsReplies(KittyKeys));
    EXPECT_FALSE(endsReplies(CellSize));
    EXPECT_FALSE(endsReplies(Reply{'[', "", 'c'}));
}

TEST(TerminalCapabilities, FromTheEnvironmentAndTheReplies)
{
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        std::vector<Reply> replies;
        winsize size;
        Capabilities expected;
        // Tells only whether some notice is expected; its wording is not compared.
        bool notice = false;
    };
    // The defaults describe a terminal with no known cell size and no extras. Fields without a
    // parameter here keep the defaults of Capabilities, so a case that needs them sets them
    // afterwards.
    auto caps = [](Graphics g, ColourDepth colours, int cw = 0, int ch = 0, SymbolSet set = SymbolSet::Unicode,
                   bool sync = false, bool keys = false) {
        Capabilities c;
        c.graphics = g, c.colours = colours, c.cellWidth = cw, c.cellHeight = ch, c.symbols = set;
        c.synchronizedUpdate = sync, c.kittyKeyboard = keys;
        return c;
    };
    // Where the window has pixels, the cell is pixels divided by cells: 800/80 by 500/25 gives
    // 10x20. The colour depth depends on the TERM entry too: xterm-256color is expected to give
    // direct colour without COLORTERM, while an unknown name ending in 256color gives only the
    // palette.
    const Case cases[] = {
        {"xterm -ti vt340: sixel from DA1, the cell from TIOCGWINSZ",
         {"TERM=xterm"},
         {Da1Sixel},
         cells(80, 25, 800, 500),
         caps(Graphics::Sixel, Ansi16, 10, 20)},
        {"the cell from CSI 16 t when the winsize has no pixels",
         {"TERM=xterm-256color"},
         {CellSize, Da1Sixel},
         cells(80, 25),
         caps(Graphics::Sixel, Direct, 10, 20)},
        {"kitty answers its query: preferred to sixel; its keyboard and mode 2026",
         {"TERM=xterm-kitty"},
         {KittyOk, SyncKnown, KittyKeys, Da1Sixel},
         cells(80, 25, 800, 500),
         caps(Graphics::Kitty, Direct, 10, 20, SymbolSet::Unicode, true, true)},
        {"an error to the kitty query is no kitty",
         {"TERM=xterm-256color"},
         {KittyRefused, SyncUnknown, Da1Plain},
         cells(80, 25, 800, 500),
         caps(Graphics::Symbols, Direct, 10, 20)},
        {"iTerm2 by its name",
         {"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app"},
         {Da1Plain},
         cells(80, 25, 1600, 1000),
         caps(Graphics::Iterm, Direct, 20, 40)},
        {"iTerm2 over SSH",
         {"TERM=xterm-256color", "LC_TERMINAL=iTerm2"},
         {Da1Plain},
         cells(80, 25, 800, 500),
         caps(Graphics::Iterm, Direct, 10, 20)},
        {"sixel from the terminal database (foot), 24-bit from COLORTERM",
         {"TERM=foot", "COLORTERM=truecolor"},
         {Da1Plain},
         cells(80, 25, 800, 500),
         caps(Graphics::Sixel, Direct, 10, 20)},
        {"COLORTERM=24bit",
         {"TERM=xterm", "COLORTERM=24bit"},
         {Da1Plain},
         cells(80, 25),
         caps(Graphics::Symbols, Direct)},
        {"images but no cell size: symbols, and a notice",
         {"TERM=xterm"},
         {Da1Sixel},
         cells(80, 25),
         caps(Graphics::Symbols, Ansi16),
         true},
        {"the Linux console: 16 colours, the PC font's symbols, whatever it answers",
         {"TERM=linux", "COLORTERM=truecolor"},
         {Reply{'[', "?6", 'c'}},
         cells(80, 25),
         caps(Graphics::Symbols, Ansi16, 0, 0, SymbolSet::PcFont)},
        {"xterm by its XTVERSION: direct colour whatever its TERM, its Meta's eighth bit, sixel's clear pixels",
         {"TERM=xterm"},
         {XtermVersion, Da1Plain},
         cells(80, 25),
         [&] {
             // The same TERM and device attributes without the version reply would leave 16
             // colours, so the direct colour here comes from the version alone.
             Capabilities c = caps(Graphics::Symbols, Direct);
             c.eightBitMeta = c.sixelKeepsClear = true;
             return c;
         }()},
        {"256 colours from XTGETTCAP",
         {"TERM=xterm"},
         {Tcap256, Da1Plain},
         cells(80, 25),
         caps(Graphics::Symbols, Palette256)},
        {"tmux by its XTVERSION",
         {"TERM=screen"},
         {TmuxVersion, Da1Plain},
         cells(80, 25),
         caps(Graphics::Symbols, Palette256)},
        {"256 colours from TERM",
         {"TERM=nothing-known-256color"},
         {Da1Plain},
         cells(80, 25),
         caps(Graphics::Symbols, Palette256)},
        {"a cell of 655x2184 pixels from TIOCGWINSZ is no cell size",
         {"TERM=xterm"},
         {Da1Sixel},
         cells(100, 30, 65535, 65535),
         caps(Graphics::Symbols, Ansi16),
         true},
        {"nor one of 100000x5000 from CSI 16 t",
         {"TERM=xterm"},
         {Reply{'[', "6;5000;100000", 't'}, Da1Sixel},
         cells(100, 30),
         caps(Graphics::Symbols, Ansi16),
         true},
        {"a terminal that answers nothing", {}, {}, cells(80, 25), caps(Graphics::Symbols, Ansi16)},
        {"a TERM= as a prefix of another variable is not TERM",
         {"TERMINAL=xterm-kitty", "TERM_PROGRAM=Apple_Terminal", "TERM=xterm"},
         {Da1Plain},
         cells(80, 25, 800, 500),
         caps(Graphics::Symbols, Ansi16, 10, 20)},
    };
    for (const Case& c : cases) {
        // No choice by the user is passed, so the result rests on the environment, the replies and
        // the size.
        Capabilities got = decideCapabilities(c.environment, c.replies, c.size, std::nullopt);
        EXPECT_EQ(got.notice.empty(), !c.notice) << c.what << ": " << got.notice;
        // The expected values carry no notice, so it has to be emptied before the whole structures
        // are compared.
        got.notice.clear();
        EXPECT_EQ(got, c.expected) << c.what << ": graphics " << int(got.graphics) << " colours " << int(got.colours)
                                   << " cell " << got.cellWidth << "x" << got.cellHeight << " sync "
                                   << got.synchronizedUpdate << " keys " << got.kittyKeyboard;
    }
}

TEST(TerminalCapabilities, TheSizeLaidOutIsBounded)
{
    using host::terminal::terminalSize;
    // One pixel per column and row is too small to be a real cell, so the width is given as 0,
    // meaning unknown, while the columns and rows are cut to their maximums.
    auto size = terminalSize(cells(65535, 65535, 65535, 65535));
    EXPECT_EQ(size.columns, host::terminal::MaxColumns);
    EXPECT_EQ(size.rows, host::terminal::MaxRows);
    EXPECT_EQ(size.cellWidth, 0) << "a cell of 1x1 pixels";
    size = terminalSize(cells(100, 30, 800, 510));
    EXPECT_EQ(size.cellWidth, 8);
    EXPECT_EQ(size.cellHeight, 17);
    // The divisions round down, 13917/175 to 79 and 29216/43 to 679. Both measures become 0
    // together, so a caller never gets half a cell size.
    size = terminalSize(cells(175, 43, 13917, 29216));  // 79x679
    EXPECT_EQ(size.cellWidth, 0);
    EXPECT_EQ(size.cellHeight, 0);
    // A size of zero still gives one column and one row, so there is always a cell to lay out.
    size = terminalSize(cells(0, 0));
    EXPECT_EQ(size.columns, 1);
    EXPECT_EQ(size.rows, 1);
}

TEST(TerminalCapabilities, TheUsersChoiceOverridesWhenTheCellCanBeSized)
{
    const std::vector<std::string> kitty = {"TERM=xterm-kitty"};
    // The choice wins over the kitty answer in both directions: it can pick another image protocol
    // or turn images off with symbols.
    for (Graphics chosen : {Graphics::Sixel, Graphics::Kitty, Graphics::Iterm, Graphics::Symbols}) {
        EXPECT_EQ(decideCapabilities(kitty, {KittyOk}, cells(80, 25, 800, 500), chosen).graphics, chosen);
        // The console too, if the user says so.
        EXPECT_EQ(decideCapabilities({"TERM=linux"}, {}, cells(80, 25, 800, 500), chosen).graphics, chosen);
    }
    // Neither the window size nor a reply gives the cell here, and images cannot be placed without
    // it, so even an explicit choice falls back to symbols and the notice says why.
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
    // The word must match exactly: capitals, a plural or a trailing space are refused rather than
    // corrected.
    for (const char* bad : {"", "Sixel", "sixels", "blocks", "kitty "}) {
        auto word = readGraphicsWord(bad);
        // This checks that no choice is held at all, not that some particular choice is.
        EXPECT_FALSE(word.graphics) << bad;
        EXPECT_NE(word.refusal.find("sixel, kitty, iterm or symbols"), std::string::npos) << word.refusal;
    }
}

}  // namespace
