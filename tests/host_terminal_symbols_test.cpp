// The symbol a cell of the plane is drawn with, for the shapes the staff page
// is made of: thin lines, one or two to a cell, and small blobs.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/host/terminal/symbols.h"

namespace {

using host::terminal::bestSymbol;
using host::terminal::SymbolSet;
using host::terminal::symbolsOf;

constexpr uint32_t Page = 0xAAAAAA, Ink = 0x555555;

// A cell drawn from 8 rows of 8 characters, '#' the ink.
std::array<uint32_t, 64> cellOf(const std::array<const char*, 8>& rows)
{
    std::array<uint32_t, 64> cell{};
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x)
            cell[y * 8 + x] = rows[y][x] == '#' ? Ink : Page;
    return cell;
}

TEST(TerminalSymbols, ThinLinesStayLines)
{
    const std::string line = "########", none = "........";
    struct Case {
        std::array<const char*, 8> rows;
        char32_t unicode, pcFont;
    };
    auto lines = [&](int a, int b) {
        std::array<const char*, 8> rows;
        for (int y = 0; y < 8; ++y)
            rows[size_t(y)] = (y == a || y == b) ? line.c_str() : none.c_str();
        return rows;
    };
    const Case cases[] = {
        // Two staff lines to a cell, at each of the phases a staff has at 25 rows.
        {lines(0, 4), U'═', U'═'},
        {lines(1, 5), U'═', U'═'},
        {lines(2, 6), U'═', U'═'},
        {lines(3, 7), U'═', U'═'},
        // One line.
        {lines(0, -1), U'▔', U'─'},
        {lines(1, -1), U'▔', U'─'},
        {lines(3, -1), U'─', U'─'},
        {lines(4, -1), U'─', U'─'},
        {lines(7, -1), U'▁', U'─'},
    };
    for (const Case& c : cases) {
        std::array<uint32_t, 64> cell = cellOf(c.rows);
        for (SymbolSet set : {SymbolSet::Unicode, SymbolSet::PcFont}) {
            auto drawn = bestSymbol(symbolsOf(set), cell.data(), 8);
            EXPECT_EQ(drawn.ch, set == SymbolSet::Unicode ? c.unicode : c.pcFont)
                << c.rows[0] << "|" << c.rows[1] << "|" << c.rows[2] << "|" << c.rows[3] << "|" << c.rows[4] << "|"
                << c.rows[5] << "|" << c.rows[6] << "|" << c.rows[7] << " " << int(set);
            EXPECT_EQ(drawn.fg, Ink);
            EXPECT_EQ(drawn.bg, Page);
        }
    }
}

}  // namespace
