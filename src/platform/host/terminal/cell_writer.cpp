#include "platform/host/terminal/cell_writer.h"

#include <climits>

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

}  // namespace

int nearestPcColour(uint32_t rgb)
{
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < 16; ++i) {
        uint32_t v = video::VgaColours[i];
        long dr = long((rgb >> 16) & 0xFF) - long((v >> 16) & 0xFF);
        long dg = long((rgb >> 8) & 0xFF) - long((v >> 8) & 0xFF);
        long db = long(rgb & 0xFF) - long(v & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void CellWriter::moveTo(std::string& out, int column, int row)
{
    if (column == atColumn && row == atRow)
        return;
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    atColumn = column;
    atRow = row;
}

void CellWriter::colour(std::string& out, uint32_t rgb, bool background)
{
    if (depth == ColourDepth::TrueColour) {
        out += background ? "48;2;" : "38;2;";
        out += std::to_string((rgb >> 16) & 0xFF) + ";" + std::to_string((rgb >> 8) & 0xFF) + ";" +
               std::to_string(rgb & 0xFF);
        return;
    }
    int pc = nearestPcColour(rgb);
    int base = (background ? 40 : 30) + (pc >= 8 ? 60 : 0);
    out += std::to_string(base + (ansiOf(pc) & 7));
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
    if (!penKnown) {
        add("0");
        pen = TermCell{};
        pen.fg = ~cell.fg;  // forces both colours to be set
        pen.bg = ~cell.bg;
    }
    if (cell.blink != pen.blink)
        add(cell.blink ? "5" : "25");
    if (cell.fg != pen.fg) {
        std::string p;
        colour(p, cell.fg, false);
        add(p);
    }
    if (cell.bg != pen.bg) {
        std::string p;
        colour(p, cell.bg, true);
        add(p);
    }
    if (!params.empty())
        out += "\x1b[" + params + "m";
    pen = cell;
    penKnown = true;
}

std::string CellWriter::update(const CellGrid& screen, const CursorLook& cursor)
{
    std::string out;
    if (shown.columns != screen.columns || shown.rows != screen.rows) {
        // Cleared in the colours of the first cell, which most of a screen has.
        penKnown = false;
        colours(out, screen.cells.empty() ? TermCell{} : screen.cells.front());
        out += "\x1b[2J";
        shown.resize(screen.columns, screen.rows);
        for (TermCell& c : shown.cells) {
            c = pen;
            c.ch = U' ';
        }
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
