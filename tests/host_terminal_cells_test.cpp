#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "platform/cp437/cp437.h"
#include "platform/host/terminal/cell_writer.h"
#include "platform/host/terminal/text_screen.h"
#include "platform/video/video.h"
#include "session_support.h"

namespace {

using host::terminal::CellGrid;
using host::terminal::CellWriter;
using host::terminal::ColourDepth;
using host::terminal::CursorLook;
using host::terminal::TermCell;

// The little of a terminal the writer may use: cursor moves, the colours (all
// three forms, kept as written: 0xRRGGBB, a palette index, an ANSI colour),
// blink, clearing, the cursor's look and the synchronized update, and UTF-8
// text that moves the cursor on. Anything else fails the test.
struct MiniTerminal {
    CellGrid cells;
    // Counted from zero, while the cursor sequence counts from one, so run takes one off each
    // number.
    int column = 0, row = 0;
    // The colours and blink for cells still to be printed. Its own character is never shown:
    // printing and clearing both replace it.
    TermCell pen;
    bool cursorShown = true;
    // Starts at a value that is neither of the two styles expected later, so a writer that never
    // sets the style fails the test.
    int cursorStyle = 0;

    explicit MiniTerminal(int columns, int rows) { cells.resize(columns, rows); }

    void sgr(const std::string& params)
    {
        std::vector<int> p;
        for (size_t i = 0; i <= params.size();) {
            size_t end = params.find(';', i);
            if (end == std::string::npos)
                end = params.size();
            p.push_back(end > i ? std::stoi(params.substr(i, end - i)) : 0);
            i = end + 1;
        }
        for (size_t i = 0; i < p.size(); ++i) {
            int n = p[i];
            if (n == 0) {
                pen = TermCell{};
            } else if (n == 5 || n == 25) {
                pen.blink = n == 5;
            } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                (n == 38 ? pen.fg : pen.bg) = uint32_t(p[i + 2]);
                i += 2;
            } else if ((n == 38 || n == 48) && i + 4 < p.size() + 0 && p[i + 1] == 2) {
                uint32_t rgb = uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 8 | uint32_t(p[i + 4]);
                (n == 38 ? pen.fg : pen.bg) = rgb;
                i += 4;
            } else if (n >= 30 && n <= 37) {
                pen.fg = uint32_t(n - 30);
            } else if (n >= 90 && n <= 97) {
                pen.fg = uint32_t(n - 90 + 8);
            } else if (n >= 40 && n <= 47) {
                pen.bg = uint32_t(n - 40);
            } else if (n >= 100 && n <= 107) {
                pen.bg = uint32_t(n - 100 + 8);
            } else {
                ADD_FAILURE() << "SGR " << n;
            }
        }
    }

    // A failed ASSERT leaves only this function, so a test goes on to its own comparison with
    // whatever was drawn so far.
    void run(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] != '\x1b') {
                // The loop has no step of its own: nextUtf8 has to move i past the character.
                char32_t u = cp437::nextUtf8(bytes, i);
                // The column may rest one past the end after the last cell of a row. Only another
                // character there fails, as the model does not wrap.
                ASSERT_LT(column, cells.columns) << "writes past the last column";
                TermCell c = pen;
                c.ch = u;
                cells.at(column, row) = c;
                ++column;
                continue;
            }
            // An ESC at the very end reads the string's closing null here and fails.
            ASSERT_EQ(bytes[i + 1], '[');
            size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E))
                ++end;
            ASSERT_LT(end, bytes.size());
            std::string params = bytes.substr(i + 2, end - i - 2);
            char final = bytes[end];
            i = end + 1;
            if (final == 'H') {
                size_t semi = params.find(';');
                // "3;6" gives row 2, column 5. Both numbers must be there: std::stoi throws on an
                // empty field.
                row = std::stoi(params.substr(0, semi)) - 1;
                column = std::stoi(params.substr(semi + 1)) - 1;
            } else if (final == 'm') {
                sgr(params);
            } else if (final == 'J' && params == "2") {
                // Clearing uses the pen's current colours and blink, so clearing with the wrong
                // pen shows up as wrong cells.
                for (TermCell& c : cells.cells) {
                    c = pen;
                    c.ch = U' ';
                }
            } else if (final == 'q') {
                // The space that comes before the q is still in params; std::stoi stops at it.
                cursorStyle = std::stoi(params);
            } else if (params == "?25" && (final == 'h' || final == 'l')) {
                cursorShown = final == 'h';
            } else if (params == "?2026" && (final == 'h' || final == 'l')) {
            } else {
                ADD_FAILURE() << "sequence " << params << final;
            }
        }
    }
};

// Given an earlier grid, it changes at most 60 cells of a copy, and possibly none, so that updates
// meet both small changes and unchanged screens. The size must be that of the earlier grid, since
// the random places are drawn from it.
CellGrid randomGrid(std::mt19937& random, int columns, int rows, const CellGrid* from)
{
    CellGrid g;
    if (from)
        g = *from;
    else
        g.resize(columns, rows);
    std::uniform_int_distribution<int> pick(0, 15), place(0, columns * rows - 1), count(0, 60);
    const char32_t chars[] = {U'a', U'─', U'█', U'♪', U' ', U'Z'};
    for (int n = count(random); n > 0; --n) {
        TermCell& c = g.cells[size_t(place(random))];
        // Foregrounds use all 16 colours, backgrounds the first eight, and about one cell in 16
        // blinks. Braces evaluate from left to right, so the random draws keep their order.
        c = {chars[pick(random) % 6], video::VgaColours[pick(random)], video::VgaColours[pick(random) & 7],
             pick(random) == 0};
    }
    return g;
}

// A cell as the writer is to write it in `depth`.
TermCell written(ColourDepth depth, TermCell c)
{
    host::terminal::Ink ink = host::terminal::inkOf(depth, c);
    c.fg = ink.fg, c.bg = ink.bg;
    return c;
}

// Whatever the screens before, the terminal ends up showing exactly the last
// one, in each colour form.
TEST(TerminalCells, TheTerminalShowsWhatWasAskedThroughAnySequenceOfScreens)
{
    for (ColourDepth depth : {ColourDepth::Ansi16, ColourDepth::Palette256, ColourDepth::TrueColour}) {
        std::mt19937 random(7);
        CellWriter writer(depth, true);
        MiniTerminal terminal(30, 6);
        CellGrid want = randomGrid(random, 30, 6, nullptr);
        for (int step = 0; step < 200; ++step) {
            CursorLook cursor{step % 3 != 0, step % 30, step % 6, step % 2 == 0};
            terminal.run(writer.update(want, cursor));
            std::vector<TermCell> shown = want.cells;
            std::transform(shown.begin(), shown.end(), shown.begin(), [&](TermCell c) { return written(depth, c); });
            ASSERT_EQ(terminal.cells.cells, shown) << "step " << step << " depth " << int(depth);
            EXPECT_EQ(terminal.cursorShown, cursor.visible);
            if (cursor.visible) {
                EXPECT_EQ(terminal.column, cursor.column);
                EXPECT_EQ(terminal.row, cursor.row);
                EXPECT_EQ(terminal.cursorStyle, cursor.block ? 1 : 3);
            }
            if (step == 100)
                writer.forget();
            want = randomGrid(random, 30, 6, &want);
        }
    }
}

TEST(TerminalCells, OnlyChangesAreWrittenAndImagesAreLeftAlone)
{
    CellWriter writer(ColourDepth::TrueColour, false);
    CellGrid grid;
    grid.resize(80, 25);
    // Kept for the last check, because the later updates are short or empty.
    std::string first = writer.update(grid, {});
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(writer.update(grid, {}), "") << "nothing changed";

    grid.at(5, 2).ch = U'x';
    // Column 5, row 2 is sent as row 3, column 6. The exact match also means no colour sequence is
    // sent for a cell whose colours have not changed.
    EXPECT_EQ(writer.update(grid, {}), "\x1b[3;6Hx");

    // Cells under an image are never written, even when the image goes.
    for (int c = 10; c < 20; ++c)
        grid.at(c, 4).ch = host::terminal::ImageCell;
    EXPECT_EQ(writer.update(grid, {}), "");
    EXPECT_EQ(first.find("\x1b[?2026h"), std::string::npos) << "no synchronized update unless the terminal has it";
}

// The PC's colours as the ANSI colours of the same names, bright ones in the
// 90s and 100s.
TEST(TerminalCells, SixteenColoursFollowThePcPalette)
{
    struct Case {
        int pc;
        const char* fg;
        const char* bg;
    };
    // Blue and red change places between the two orders: PC 1 is 34, PC 4 is 31. Bright ones add
    // 60, so PC 14, which is 8 + 6, is 93.
    const Case cases[] = {{0, "30", "40"}, {1, "34", "44"},  {2, "32", "42"},   {4, "31", "41"},  {6, "33", "43"},
                          {7, "37", "47"}, {9, "94", "104"}, {14, "93", "103"}, {15, "97", "107"}};
    for (const Case& c : cases) {
        CellWriter writer(ColourDepth::Ansi16, false);
        CellGrid grid;
        grid.resize(1, 1);
        grid.at(0, 0) = {U'A', video::VgaColours[c.pc], video::VgaColours[c.pc], false};
        std::string bytes = writer.update(grid, {});
        // The semicolon in front and the m behind tie the pair to the end of a sequence, such as
        // ";94;104m" for colour 9.
        EXPECT_NE(bytes.find(std::string(";") + c.fg + ";" + c.bg + "m"), std::string::npos) << c.pc << ": " << bytes;
        EXPECT_EQ(host::terminal::nearestPcColour(video::VgaColours[c.pc]), c.pc);
    }
}

// Text the usual palettes show hard to read (xterm's bright magenta on its
// magenta) takes a colour that reads there; text that reads keeps its name.
TEST(TerminalCells, SixteenColoursKeepTextReadable)
{
    struct Case {
        int fg, bg, ansi;  // PC colours, the ANSI colour written
    };
    // Light magenta on magenta (the title) in white; light cyan and
    // yellow on blue, black on light grey as they are.
    const Case cases[] = {{13, 5, 15}, {11, 1, 14}, {14, 1, 11}, {0, 7, 0}};
    for (const Case& c : cases) {
        CellWriter writer(ColourDepth::Ansi16, false);
        CellGrid grid;
        grid.resize(1, 1);
        grid.at(0, 0) = {U'K', video::VgaColours[c.fg], video::VgaColours[c.bg], false};
        MiniTerminal terminal(1, 1);
        terminal.run(writer.update(grid, {}));
        EXPECT_EQ(terminal.cells.at(0, 0).fg, uint32_t(c.ansi)) << c.fg << " on " << c.bg;
        grid.at(0, 0).ch = U'█';  // a block is its colour, not text on it
        terminal.run(writer.update(grid, {}));
        EXPECT_EQ(terminal.cells.at(0, 0).fg, uint32_t(written(ColourDepth::Ansi16, grid.at(0, 0)).fg));
        EXPECT_EQ(written(ColourDepth::Ansi16, grid.at(0, 0)).fg,
                  written(ColourDepth::Ansi16, {U' ', grid.at(0, 0).fg, 0}).fg);
    }
}

// With exact colours too, text that reads keeps its colour and the rest
// is taken lighter (or darker) until it reads: the title's light magenta
// and light red on magenta, the light blue frame on blue.
TEST(TerminalCells, ExactColoursKeepTextReadable)
{
    auto luminance = [](uint32_t rgb) {
        auto linear = [](uint32_t c) {
            double v = double(c & 0xFF) / 255;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
    };
    auto contrast = [&](uint32_t a, uint32_t b) {
        double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (int fg = 0; fg < 16; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
            uint32_t f = video::VgaColours[fg], b = video::VgaColours[bg];
            uint32_t got = host::terminal::readableText(f, b);
            if (fg == bg) {
                EXPECT_EQ(got, f) << "hidden on purpose";
                continue;
            }
            EXPECT_GE(contrast(got, b), 3.0) << fg << " on " << bg;
            if (contrast(f, b) >= 3.0)
                EXPECT_EQ(got, f) << fg << " on " << bg << " reads as it is";
            // In 256 colours, as the palette shows them.
            host::terminal::Ink ink = host::terminal::inkOf(ColourDepth::Palette256, {U'K', f, b});
            EXPECT_GE(contrast(host::terminal::paletteColour(int(ink.fg)), host::terminal::paletteColour(int(ink.bg))),
                      3.0)
                << fg << " on " << bg << " in 256 colours";
        }
    EXPECT_NE(host::terminal::readableText(0xFF55FF, 0xAA00AA), 0xFF55FFu);
}

// The real title screen and menu become the terminal's cells: each CP437
// code as its character, each attribute as its colours, centred.
class TerminalTextScreen : public ShellSession {};

TEST_F(TerminalTextScreen, TheMenuScreenIsCellForCellTheMachinesScreen)
{
    int framed = 0;
    machine.then([&] {
        CellGrid grid;
        grid.resize(100, 30);
        host::terminal::textCells(video::memory, grid, 10, 2);
        MiniTerminal terminal(100, 30);
        CellWriter writer(ColourDepth::TrueColour, true);
        terminal.run(writer.update(grid, host::terminal::textCursor(video::memory, 10, 2)));
        for (int r = 0; r < video::TextRows; ++r)
            for (int c = 0; c < video::TextColumns; ++c) {
                const video::Cell& cell = video::memory.cells[r][c];
                const TermCell& shown = terminal.cells.at(c + 10, r + 2);
                char32_t u = cp437::toUnicode(cell.ch);
                ASSERT_EQ(shown.ch, u ? u : U' ') << c << "," << r;
                TermCell want{u ? u : U' ', video::VgaColours[cell.attr & 15], video::VgaColours[(cell.attr >> 4) & 7]};
                ASSERT_EQ(shown.fg, written(ColourDepth::TrueColour, want).fg);
                ASSERT_EQ(shown.bg, want.bg);
                framed += shown.ch == U'═' || shown.ch == U'─' || shown.ch == U'│';
            }
    });
    press(27, keyboard::scan::Escape);
    mainMenu();
    EXPECT_GT(framed, 20) << "the menu's frame is drawn";
}

}  // namespace
