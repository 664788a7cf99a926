#include "platform/host/terminal/cell_writer.h"

#include <array>
#include <climits>
#include <cmath>

#include "platform/cp437/cp437.h"
#include "platform/video/video.h"

namespace host::terminal {

namespace {

// A gap of unchanged cells this short is written over rather than jumped: a
// cursor move costs about as much.
constexpr int JumpCostCells = 6;

// The PC numbers its colours blue, green, red from the lowest bit; ANSI red,
// green, blue.
int ansiOf(int pc) { return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

long distance(uint32_t a, uint32_t b)
{
    long dr = long((a >> 16) & 0xFF) - long((b >> 16) & 0xFF);
    long dg = long((a >> 8) & 0xFF) - long((b >> 8) & 0xFF);
    long db = long(a & 0xFF) - long(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// The index of the colour of `count` that `colourOf` gives nearest to rgb.
template <class F>
int nearest(uint32_t rgb, int first, int count, F colourOf)
{
    int best = first;
    long bestDistance = LONG_MAX;
    for (int i = first; i < first + count; ++i)
        if (long d = distance(rgb, colourOf(i)); d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    return best;
}

// xterm's default palette, which others' are near: what the 16 ANSI colours
// are taken to look like.
constexpr uint32_t UsualAnsi[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
                                    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

double luminance(uint32_t rgb)
{
    auto linear = [](uint32_t c) {
        double v = double(c & 0xFF) / 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

double contrast(uint32_t a, uint32_t b)
{
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text reads at 3:1; a colour put in its place has a margin for the edges of
// thin strokes, which a font draws paler.
constexpr double ReadableContrast = 3.0, ChosenContrast = 3.6;

// Cells whose colour is no text's: blanks, and the blocks and shades that
// fill a cell with it.
bool isText(char32_t ch) { return ch != U' ' && ch != 0 && ch != 0xA0 && !(ch >= 0x2580 && ch <= 0x259F); }

}  // namespace

int nearestPcColour(uint32_t rgb)
{
    return nearest(rgb, 0, 16, [](int i) { return video::VgaColours[i]; });
}

uint32_t paletteColour(int index)
{
    if (index >= 232)
        return 0x010101u * uint32_t(8 + 10 * (index - 232));
    static constexpr uint32_t Levels[6] = {0, 95, 135, 175, 215, 255};
    int i = index - 16;
    return Levels[i / 36] << 16 | Levels[i / 6 % 6] << 8 | Levels[i % 6];
}

// Failing its own colour, text takes the other brightness of it, then black
// or white on the side it was of its background, then the other side.
int ansiText(int fg, int bg)
{
    static const auto table = [] {
        std::array<std::array<int, 16>, 16> t{};
        for (int f = 0; f < 16; ++f)
            for (int b = 0; b < 16; ++b) {
                int a = ansiOf(f), on = ansiOf(b);
                bool lighter = luminance(video::VgaColours[f]) >= luminance(video::VgaColours[b]);
                int light[] = {15, 7}, dark[] = {0, 8};
                int tries[] = {a,
                               a ^ 8,
                               lighter ? light[0] : dark[0],
                               lighter ? light[1] : dark[1],
                               lighter ? dark[0] : light[0],
                               lighter ? dark[1] : light[1]};
                t[f][b] = a;
                if (a == on)
                    continue;  // the same colour hides on purpose
                for (int k : tries)
                    if (contrast(UsualAnsi[k], UsualAnsi[on]) >= (k == a ? ReadableContrast : ChosenContrast)) {
                        t[f][b] = k;
                        break;
                    }
            }
        return t;
    }();
    return table[size_t(fg & 15)][size_t(bg & 15)];
}

namespace {

// Mixed toward white or black (first the way away from its background) by
// the least of sixteenths that reads once `shown` gives it as the terminal
// has it; at the most it is white or black, one of which always reads.
template <class Shown>
uint32_t readable(uint32_t fg, uint32_t bg, Shown shown)
{
    uint32_t on = shown(bg);
    if (fg == bg || contrast(shown(fg), on) >= ReadableContrast)
        return fg;
    bool lighter = luminance(fg) >= luminance(bg);
    auto mix = [fg](uint32_t toward, uint32_t k) {
        uint32_t mixed = 0;
        for (int shift : {0, 8, 16}) {
            uint32_t a = (fg >> shift) & 0xFF, b = (toward >> shift) & 0xFF;
            mixed |= ((a * (16 - k) + b * k) / 16) << shift;
        }
        return mixed;
    };
    for (uint32_t k = 1; k <= 16; ++k)
        for (uint32_t toward : {lighter ? 0xFFFFFFu : 0u, lighter ? 0u : 0xFFFFFFu})
            if (uint32_t mixed = mix(toward, k); contrast(shown(mixed), on) >= ChosenContrast)
                return mixed;
    return lighter ? 0xFFFFFF : 0;
}

int paletteIndex(uint32_t rgb) { return nearest(rgb, 16, 240, paletteColour); }

}  // namespace

uint32_t readableText(uint32_t fg, uint32_t bg)
{
    return readable(fg, bg, [](uint32_t rgb) { return rgb; });
}

Ink inkOf(ColourDepth depth, const TermCell& cell)
{
    bool text = isText(cell.ch);
    switch (depth) {
    case ColourDepth::TrueColour: return {text ? readableText(cell.fg, cell.bg) : cell.fg, cell.bg};
    case ColourDepth::Palette256: {
        auto shown = [](uint32_t rgb) { return paletteColour(paletteIndex(rgb)); };
        uint32_t fg = text ? readable(cell.fg, cell.bg, shown) : cell.fg;
        return {uint32_t(paletteIndex(fg)), uint32_t(paletteIndex(cell.bg))};
    }
    case ColourDepth::Ansi16: break;
    }
    int fg = nearestPcColour(cell.fg), bg = nearestPcColour(cell.bg);
    return {uint32_t(text ? ansiText(fg, bg) : ansiOf(fg)), uint32_t(ansiOf(bg))};
}

CellWriter::Pen CellWriter::penOf(const TermCell& cell)
{
    if (!lastKnown || cell.fg != lastCell.fg || cell.bg != lastCell.bg || isText(cell.ch) != isText(lastCell.ch)) {
        lastKnown = true;
        lastCell = cell;
        lastInk = inkOf(depth, cell);
    }
    return {lastInk.fg, lastInk.bg, cell.blink};
}

void CellWriter::moveTo(std::string& out, int column, int row)
{
    if (column == atColumn && row == atRow)
        return;
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    atColumn = column;
    atRow = row;
}

void CellWriter::colour(std::string& out, uint32_t ink, bool background) const
{
    switch (depth) {
    case ColourDepth::TrueColour:
        out += background ? "48;2;" : "38;2;";
        out += std::to_string((ink >> 16) & 0xFF) + ";" + std::to_string((ink >> 8) & 0xFF) + ";" +
               std::to_string(ink & 0xFF);
        return;
    case ColourDepth::Palette256: out += (background ? "48;5;" : "38;5;") + std::to_string(ink); return;
    case ColourDepth::Ansi16: break;
    }
    out += std::to_string((background ? 40 : 30) + (ink >= 8 ? 60 : 0) + int(ink & 7));
}

// Only what differs from the pen is set; leaving blink needs a reset of it alone.
void CellWriter::colours(std::string& out, const TermCell& cell)
{
    std::string params;
    auto add = [&](const std::string& p) {
        if (!params.empty())
            params += ';';
        params += p;
    };
    Pen want = penOf(cell);
    if (!penKnown) {
        add("0");
        pen = Pen{};
    }
    if (want.blink != pen.blink)
        add(want.blink ? "5" : "25");
    if (!penKnown || want.fg != pen.fg) {
        std::string p;
        colour(p, want.fg, false);
        add(p);
    }
    if (!penKnown || want.bg != pen.bg) {
        std::string p;
        colour(p, want.bg, true);
        add(p);
    }
    if (!params.empty())
        out += "\x1b[" + params + "m";
    pen = want;
    penKnown = true;
}

std::string CellWriter::update(const CellGrid& screen, const CursorLook& cursor)
{
    std::string out;
    if (shown.columns != screen.columns || shown.rows != screen.rows) {
        // Cleared in the colours of the first cell, which most of a screen has.
        penKnown = false;
        TermCell blank = screen.cells.empty() ? TermCell{} : screen.cells.front();
        blank.ch = U' ';
        colours(out, blank);
        out += "\x1b[2J";
        shown.resize(screen.columns, screen.rows);
        shown.cells.assign(shown.cells.size(), blank);
        atColumn = atRow = -1;
        cursorKnown = false;
    }
    auto same = [&](int c, int r) {
        const TermCell& want = screen.at(c, r);
        if (want.ch == ImageCell)
            shown.at(c, r) = want;
        return want == shown.at(c, r);
    };
    for (int row = 0; row < screen.rows; ++row) {
        int column = 0;
        while (column < screen.columns) {
            if (same(column, row)) {
                ++column;
                continue;
            }
            // A run: the changed cells from here, with short unchanged gaps taken along.
            int end = column + 1, gap = 0;
            for (int c = column + 1; c < screen.columns && gap <= JumpCostCells; ++c) {
                if (screen.at(c, row).ch == ImageCell)
                    break;
                if (same(c, row)) {
                    ++gap;
                } else {
                    end = c + 1;
                    gap = 0;
                }
            }
            moveTo(out, column, row);
            for (int c = column; c < end; ++c) {
                const TermCell& cell = screen.at(c, row);
                colours(out, cell);
                cp437::appendUtf8(out, cell.ch ? cell.ch : U' ');
                shown.at(c, row) = cell;
            }
            // Past the last column the cursor's place is the terminal's own.
            atColumn = end < screen.columns ? end : -1;
            column = end;
        }
    }
    bool wrote = !out.empty();
    if (wrote && cursorKnown && shownCursor.visible) {
        // Hidden while cells are written, so that it does not flit across them.
        out.insert(0, "\x1b[?25l");
        shownCursor.visible = false;
    }
    if (cursor.visible && (wrote || !cursorKnown || cursor != shownCursor)) {
        moveTo(out, cursor.column, cursor.row);
        if (!cursorKnown || cursor.block != shownCursor.block)
            out += cursor.block ? "\x1b[1 q" : "\x1b[3 q";  // blinking, as the PC's
        if (!cursorKnown || !shownCursor.visible)
            out += "\x1b[?25h";
    } else if (!cursor.visible && (!cursorKnown || shownCursor.visible)) {
        out += "\x1b[?25l";
    }
    shownCursor = cursor;
    cursorKnown = true;
    if (out.empty())
        return out;
    if (synchronized)
        return "\x1b[?2026h" + out + "\x1b[?2026l";
    return out;
}

}  // namespace host::terminal
