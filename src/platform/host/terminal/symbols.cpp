#include "platform/host/terminal/symbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>

#include "platform/cp437/cp437.h"

namespace host::terminal {

namespace {

// Rows from the top, each row's pixels as a byte, the left one highest.
constexpr uint64_t rows(std::initializer_list<uint8_t> r)
{
    uint64_t m = 0;
    for (uint8_t b : r)
        m = (m << 8) | b;
    return m;
}

constexpr uint64_t every(uint8_t b) { return rows({b, b, b, b, b, b, b, b}); }
constexpr uint64_t Top = rows({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), Bottom = ~Top;
constexpr uint64_t Left = every(0xF0), Right = every(0x0F);

// As terminals draw them: blocks and quadrants from the cell's halves, the
// lines thin; ─ at the middle, ═ a little above and below it.
constexpr std::array<Symbol, 21> AllSymbols = {{
    {U' ', 0},
    {U'█', ~uint64_t(0)},
    {U'▀', Top},
    {U'▄', Bottom},
    {U'▌', Left},
    {U'▐', Right},
    {U'─', rows({0, 0, 0, 0xFF, 0, 0, 0, 0})},
    {U'═', rows({0, 0, 0xFF, 0, 0, 0xFF, 0, 0})},
    {U'│', every(0x10)},
    {U'▔', rows({0xFF, 0, 0, 0, 0, 0, 0, 0})},
    {U'▁', rows({0, 0, 0, 0, 0, 0, 0, 0xFF})},
    {U'▘', Top& Left},
    {U'▝', Top& Right},
    {U'▖', Bottom& Left},
    {U'▗', Bottom& Right},
    {U'▚', (Top & Left) | (Bottom & Right)},
    {U'▞', (Top & Right) | (Bottom & Left)},
    {U'▙', Left | Bottom},
    {U'▛', Left | Top},
    {U'▜', Right | Top},
    {U'▟', Right | Bottom},
}};

// The rows of `ink` that are lines across the cell (six pixels of eight or
// more), as bits from row 0 up; 0 when some of the ink is not in such a row.
unsigned lineRows(uint64_t ink)
{
    unsigned lines = 0;
    uint64_t inLines = 0;
    for (int y = 0; y < 8; ++y) {
        uint64_t row = uint64_t(0xFF) << (8 * (7 - y));
        if (std::popcount(ink & row) >= 6) {
            lines |= 1u << y;
            inLines |= row;
        }
    }
    return (ink & ~inLines) ? 0 : lines;
}

// The symbol for thin lines across a cell: one line at its height (the top
// or bottom eighth where the font has them), two or more as the double line.
char32_t lineSymbol(unsigned lines, const std::vector<Symbol>& symbols)
{
    auto has = [&](char32_t ch) {
        return std::any_of(symbols.begin(), symbols.end(), [ch](const Symbol& s) { return s.ch == ch; });
    };
    if (std::popcount(lines) > 1)
        return U'═';
    int y = std::countr_zero(lines);
    if (y <= 1 && has(U'▔'))
        return U'▔';
    if (y >= 6 && has(U'▁'))
        return U'▁';
    return U'─';
}

}  // namespace

std::vector<Symbol> symbolsOf(SymbolSet set)
{
    std::vector<Symbol> out;
    for (const Symbol& s : AllSymbols)
        if (set == SymbolSet::Unicode || cp437::fromUnicode(s.ch) >= 0)
            out.push_back(s);
    return out;
}

// Thin lines across the cell (a staff's) are drawn as lines, one or two to
// a cell, so that none is lost to a block; anything else by the symbol and
// colours that put the fewest pixels wrong, a pixel of a shape (a colour
// other than the most common) left out counting twice one of the page
// covered.
Drawn bestSymbol(const std::vector<Symbol>& symbols, const uint32_t* pixels, int pitch)
{
    std::array<uint32_t, 64> cell;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            cell[size_t(y * 8 + x)] = pixels[size_t(y) * size_t(pitch) + size_t(x)] & 0xFFFFFF;
    std::vector<std::pair<uint32_t, uint64_t>> colours;  // each colour with the pixels it has
    for (size_t i = 0; i < cell.size(); ++i) {
        uint64_t bit = uint64_t(1) << (63 - i);
        auto found = std::find_if(colours.begin(), colours.end(), [&](const auto& c) { return c.first == cell[i]; });
        if (found == colours.end())
            colours.push_back({cell[i], bit});
        else
            found->second |= bit;
    }
    if (colours.size() == 1)
        return {U' ', colours[0].first, colours[0].first};
    size_t majority = size_t(std::max_element(colours.begin(), colours.end(),
                                              [](const auto& a, const auto& b) {
                                                  return std::popcount(a.second) < std::popcount(b.second);
                                              }) -
                             colours.begin());
    uint64_t minority = ~colours[majority].second;
    if (colours.size() == 2) {
        const auto& ink = colours[1 - majority];
        if (unsigned lines = lineRows(ink.second))
            return {lineSymbol(lines, symbols), ink.first, colours[majority].first};
    }
    Drawn best{U' ', 0, 0};
    int bestError = -1;
    for (const Symbol& s : symbols)
        for (const auto& [fg, fgPixels] : colours)
            for (const auto& [bg, bgPixels] : colours) {
                if (fg == bg)
                    continue;
                uint64_t wrong = (s.mask & ~fgPixels) | (~s.mask & ~bgPixels);
                int error = std::popcount(wrong & ~minority) + 2 * std::popcount(wrong & minority);
                if (bestError < 0 || error < bestError) {
                    bestError = error;
                    best = {s.ch, fg, bg};
                }
            }
    return best;
}

}  // namespace host::terminal
