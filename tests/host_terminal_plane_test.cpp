// The graphics plane drawn for a terminal, on the viewer's real pictures: the
// staff page and a colour square of Für Elise as the headless host shows them,
// decoded back from the bytes a terminal would get.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "image/png.h"
#include "platform/cp437/cp437.h"
#include "platform/host/terminal/plane.h"
#include "support.h"
#include "tour.h"

namespace fs = std::filesystem;
using host::terminal::Capabilities;
using host::terminal::CellGrid;
using host::terminal::CellRect;
using host::terminal::Graphics;
using host::terminal::PlaneDrawer;
using host::terminal::SymbolSet;

namespace {

constexpr uint32_t Page = 0xAAAAAA, Ink = 0x555555;  // the staff page's light grey and its dark grey

// The staff page and the colour square at Für Elise's tone `tone`.
struct Pages {
    image::Picture staff, square;
};

Pages pagesAt(host::HeadlessHost& machine, int tone)
{
    std::ifstream in(fs::path(SAMPLES_DIR) / "ELISE.MUS", std::ios::binary);
    tour::Walk walk{fs::temp_directory_path() / "klangoscope-terminal-plane",
                    {{"ELISE.MUS", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}}},
                    "E",
                    tone};
    Pages pages;
    for (const tour::Shot& shot : tour::take(machine, walk))
        if (shot.name == "staff")
            pages.staff = tour::composed(*shot.memory);
        else if (shot.name == "square")
            pages.square = tour::composed(*shot.memory);
    return pages;
}

// Where two pictures of the plane differ: the damage a composer reports.
video::PixelRect difference(const image::Picture& a, const image::Picture& b)
{
    video::PixelRect d{video::GraphWidth, video::GraphHeight, 0, 0};
    for (int y = 0; y < video::GraphHeight; ++y)
        for (int x = 0; x < video::GraphWidth; ++x)
            if (a.pixels[size_t(y * video::GraphWidth + x)] != b.pixels[size_t(y * video::GraphWidth + x)]) {
                d.left = std::min(d.left, x), d.top = std::min(d.top, y);
                d.right = std::max(d.right, x + 1), d.bottom = std::max(d.bottom, y + 1);
            }
    return d;
}

Capabilities capsFor(Graphics graphics, SymbolSet symbols = SymbolSet::Unicode)
{
    Capabilities caps;
    caps.graphics = graphics;
    caps.symbols = symbols;
    caps.cellWidth = 10;
    caps.cellHeight = 20;
    return caps;
}

bool isLine(char32_t c) { return c == U'─' || c == U'═' || c == U'▔' || c == U'▁'; }

// One CUP at the start of `bytes` (from `at` on): the cell it moves to, 0-based.
bool readCursor(const std::string& bytes, size_t& at, int& column, int& row)
{
    int r = 0, c = 0, n = 0;
    if (std::sscanf(bytes.c_str() + at, "\x1b[%d;%dH%n", &r, &c, &n) != 2)
        return false;
    at += size_t(n);
    column = c - 1, row = r - 1;
    return true;
}

std::vector<uint8_t> base64(std::string_view text)
{
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char ch : text) {
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        size_t v = alphabet.find(ch);
        if (v == std::string::npos)
            continue;  // '=' and breaks
        bits = (bits << 6) | uint32_t(v);
        if ((count += 6) >= 8) {
            count -= 8;
            out.push_back(uint8_t(bits >> count));
        }
    }
    return out;
}

class TerminalPlaneTest : public MachineTest {};

TEST_F(TerminalPlaneTest, LaysThePlaneOutAtFourToThreeOnWholeCells)
{
    struct Case {
        Graphics graphics;
        int columns, rows, cellWidth, cellHeight;
        CellRect area;
    };
    const Case cases[] = {
        // 800x500 pixels: 666x499 at 4:3, the nearest whole cells 67x25, centred.
        {Graphics::Sixel, 80, 25, 10, 20, {6, 0, 67, 25}},
        // A wide terminal: the height decides (1200x900 of 1800x900).
        {Graphics::Kitty, 200, 50, 9, 18, {33, 0, 133, 50}},
        // A tall one: the width (800x600 of 800x1200).
        {Graphics::Sixel, 80, 60, 10, 20, {0, 15, 80, 30}},
        // Symbols with no pixel size: cells of 1:2.
        {Graphics::Symbols, 80, 25, 0, 0, {6, 0, 67, 25}},
        // Too small for a cell of the plane: nothing to draw.
        {Graphics::Sixel, 1, 1, 10, 20, {0, 0, 0, 0}},
        // Cells of 6x13: the picture in them 4:3 in pixels, black at the sides.
        {Graphics::Sixel, 100, 30, 6, 13, {6, 0, 87, 30}},
        // The largest terminal laid out: the plane at most 3072 pixels a side, centred.
        {Graphics::Sixel, 1024, 512, 8, 16, {320, 184, 384, 144}},
        {Graphics::Kitty, 1024, 512, 256, 256, {506, 251, 12, 9}},
        {Graphics::Symbols, 1024, 512, 0, 0, {320, 184, 384, 144}},
    };
    for (const Case& c : cases) {
        Capabilities caps = capsFor(c.graphics);
        caps.cellWidth = c.cellWidth, caps.cellHeight = c.cellHeight;
        PlaneDrawer plane(caps);
        plane.resize(c.columns, c.rows);
        EXPECT_EQ(plane.area(), c.area) << c.columns << "x" << c.rows;
        EXPECT_LE(plane.pixels().size(), size_t(3072) * 3072);
        if (c.graphics != Graphics::Symbols && c.area.columns > 0) {
            // Squares stay square within a pixel.
            double w = plane.shown().width * c.cellWidth, h = plane.shown().height * c.cellHeight;
            EXPECT_LE(std::abs(w * 3 - h * 4), 4) << w << "x" << h << " pixels";
        }
        if (c.area.columns == 0) {
            EXPECT_EQ(plane.draw(std::vector<uint32_t>(size_t(video::GraphWidth * video::GraphHeight)).data(),
                                 PlaneDrawer::whole()),
                      "");
            continue;
        }
        // The mouse: the area's first cell is the plane's top left, its last
        // the bottom right, the cell before it none.
        auto first = video::screenPoint(c.area.column + 0.5, c.area.row + 0.5, plane.shown(), true);
        auto last = video::screenPoint(c.area.column + c.area.columns - 0.5, c.area.row + c.area.rows - 0.5,
                                       plane.shown(), true);
        ASSERT_TRUE(first && last);
        EXPECT_LE(first->x, video::GraphWidth / c.area.columns);
        EXPECT_LE(first->y, video::GraphHeight / c.area.rows);
        EXPECT_GE(last->x, video::GraphWidth - video::GraphWidth / c.area.columns);
        EXPECT_GE(last->y, video::GraphHeight - video::GraphHeight / c.area.rows);
        EXPECT_FALSE(video::screenPoint(c.area.column - 0.5, c.area.row + 0.5, plane.shown(), true));
    }
}

TEST_F(TerminalPlaneTest, SymbolsDrawTheStaffLinesWhereTheyBelong)
{
    Pages pages = pagesAt(machine, 120);
    for (SymbolSet set : {SymbolSet::Unicode, SymbolSet::PcFont}) {
        PlaneDrawer plane(capsFor(Graphics::Symbols, set));
        plane.resize(80, 25);
        EXPECT_EQ(plane.draw(pages.staff.pixels.data(), PlaneDrawer::whole()), "");
        const CellGrid& grid = plane.cells();
        CellRect a = plane.area();
        auto rowOf = [&](int y) { return a.row + y * a.rows / video::GraphHeight; };
        // Each staff's line rows: many cells right of the clef are line
        // symbols in the ink on the page (the notes on the busy first staves
        // take the others); all of them on the fourth staff, which has no
        // notes yet.
        for (int staff = 1; staff <= 4; ++staff)
            for (int line = 1; line <= 5; ++line) {
                int row = rowOf(100 * staff + 10 * line - 4), lines = 0, columns = 0;
                for (int column = a.column + 3; column < a.column + a.columns; ++column, ++columns) {
                    const auto& cell = grid.at(column, row);
                    lines += isLine(cell.ch) && cell.fg == Ink && cell.bg == Page;
                }
                EXPECT_GE(lines, staff == 4 ? columns : columns * 4 / 10)
                    << "staff " << staff << " line " << line << " row " << row;
            }
        // No cell whose pixels hold ink (notes, stems, ledger lines) comes out
        // as the page alone.
        int width = plane.pixelWidth();
        for (int row = 0; row < a.rows; ++row)
            for (int column = 0; column < a.columns; ++column) {
                bool ink = false;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        ink = ink || (plane.pixels()[size_t((row * 8 + y) * width + column * 8 + x)] & 0xFFFFFF) == Ink;
                const auto& cell = grid.at(a.column + column, a.row + row);
                if (ink) {
                    EXPECT_TRUE(cell.fg == Ink || cell.bg == Ink) << column << "," << row;
                    EXPECT_TRUE(cell.ch != U' ' && cell.ch != U'█') << column << "," << row;
                }
            }
        // Above the first staff's notes and below the last staff: the page alone.
        for (int row : {rowOf(0), rowOf(60), rowOf(470)})
            for (int column = a.column; column < a.column + a.columns; ++column)
                EXPECT_EQ(grid.at(column, row), (host::terminal::TermCell{U' ', Page, Page})) << column << "," << row;
        // Around the plane: black.
        EXPECT_EQ(grid.at(a.column - 1, 10).bg, 0u);
        EXPECT_EQ(grid.at(a.column + a.columns, 10).bg, 0u);
        // Only what the font has.
        if (set == SymbolSet::PcFont) {
            for (const auto& cell : grid.cells) {
                EXPECT_GE(cp437::fromUnicode(cell.ch), 0) << std::hex << unsigned(cell.ch);
            }
        }
    }
}

TEST_F(TerminalPlaneTest, SymbolsShowTheSquare)
{
    Pages pages = pagesAt(machine, 120);
    PlaneDrawer plane(capsFor(Graphics::Symbols));
    plane.resize(80, 25);
    plane.draw(pages.square.pixels.data(), PlaneDrawer::whole());
    // The square's outline colour in a closed ring of cells, black inside and out.
    uint32_t green = 0;
    for (uint32_t p : pages.square.pixels)
        if ((p & 0xFFFFFF) != 0)
            green = p & 0xFFFFFF;
    int top = 25, bottom = -1, left = 80, right = -1;
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            const auto& cell = plane.cells().at(column, row);
            if (cell.ch != U' ' && (cell.fg == green || cell.bg == green)) {
                top = std::min(top, row), bottom = std::max(bottom, row);
                left = std::min(left, column), right = std::max(right, column);
            }
        }
    ASSERT_LT(top, bottom);
    auto ring = [&](int column, int row) {
        const auto& cell = plane.cells().at(column, row);
        return cell.ch != U' ' && (cell.fg == green || cell.bg == green);
    };
    for (int column = left; column <= right; ++column)
        for (int row : {top, bottom})
            EXPECT_TRUE(ring(column, row)) << column << "," << row;
    for (int row = top; row <= bottom; ++row)
        for (int column : {left, right})
            EXPECT_TRUE(ring(column, row)) << column << "," << row;
    EXPECT_EQ(plane.cells().at((left + right) / 2, (top + bottom) / 2), (host::terminal::TermCell{U' ', 0, 0}));
}

// A note drawn as the damage it makes: the cells it touches change, and the
// result is what drawing the whole page gives.
TEST_F(TerminalPlaneTest, ADamagedPartIsDrawnAsTheWholeWouldBe)
{
    Pages before = pagesAt(machine, 119), after = pagesAt(machine, 120);
    video::PixelRect note = difference(before.staff, after.staff);
    ASSERT_FALSE(note.empty());
    ASSERT_LT((note.right - note.left) * (note.bottom - note.top), 40 * 40);
    for (Graphics graphics : {Graphics::Symbols, Graphics::Sixel, Graphics::Kitty, Graphics::Iterm}) {
        PlaneDrawer step(capsFor(graphics)), whole(capsFor(graphics));
        step.resize(80, 25);
        whole.resize(80, 25);
        step.draw(before.staff.pixels.data(), PlaneDrawer::whole());
        std::string bytes = step.draw(after.staff.pixels.data(), note);
        whole.draw(after.staff.pixels.data(), PlaneDrawer::whole());
        if (graphics == Graphics::Symbols) {
            EXPECT_EQ(step.cells().cells, whole.cells().cells);
            EXPECT_EQ(bytes, "");
            continue;
        }
        EXPECT_EQ(step.pixels(), whole.pixels());
        // The image starts at the note's cell, and is small.
        size_t at = 0;
        int column = 0, row = 0;
        ASSERT_TRUE(readCursor(bytes, at, column, row)) << int(graphics);
        CellRect a = step.area();
        EXPECT_LE(column, a.column + note.left * a.columns / video::GraphWidth);
        EXPECT_GE(column, a.column + note.left * a.columns / video::GraphWidth - 4);
        EXPECT_LE(row, a.row + note.top * a.rows / video::GraphHeight);
        EXPECT_LT(bytes.size(), 40'000u);
    }
}

// The nearest of the 16 VGA colours, as a terminal's palette would take a pixel.
int nearestVga(uint32_t rgb)
{
    static const uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        int dr = int((vga[i] >> 16) & 0xFF) - int((rgb >> 16) & 0xFF),
            dg = int((vga[i] >> 8) & 0xFF) - int((rgb >> 8) & 0xFF), db = int(vga[i] & 0xFF) - int(rgb & 0xFF);
        if (dr * dr + dg * dg + db * db < bestDistance)
            best = i, bestDistance = dr * dr + dg * dg + db * db;
    }
    return best;
}

// The images of a sixel stream, each decoded by libsixel's sixel2png and
// put where its cursor move places it, on a picture of the area's pixels.
std::vector<uint32_t> decodeSixels(const std::string& bytes, const PlaneDrawer& plane, int cellWidth, int cellHeight)
{
    int width = plane.pixelWidth(), height = int(plane.pixels().size()) / width;
    std::vector<uint32_t> shown(plane.pixels().size(), 0);
    size_t at = 0;
    int images = 0;
    while (at < bytes.size()) {
        int column = 0, row = 0;
        EXPECT_TRUE(readCursor(bytes, at, column, row));
        EXPECT_EQ(bytes.compare(at, 2, "\x1bP"), 0);
        size_t end = bytes.find("\x1b\\", at);
        if (end == std::string::npos || bytes.compare(at, 2, "\x1bP") != 0) {
            ADD_FAILURE() << "not a sixel image at " << at;
            break;
        }
        std::string name = "image" + std::to_string(images++);
        {
            std::ofstream out(name + ".six", std::ios::binary);
            out << bytes.substr(at, end + 2 - at);
        }
        at = end + 2;
        EXPECT_EQ(std::system(("sixel2png -i " + name + ".six -o " + name + ".png").c_str()), 0);
        image::Picture decoded = image::readPng(name + ".png");
        // From its cell's corner, within the area; it may end inside a cell.
        int left = (column - plane.area().column) * cellWidth, top = (row - plane.area().row) * cellHeight;
        EXPECT_LE(left + decoded.width, width);
        EXPECT_LE(top + decoded.height, height);
        for (int y = 0; y < decoded.height && top + y < height; ++y)
            for (int x = 0; x < decoded.width && left + x < width; ++x)
                shown[size_t(top + y) * size_t(width) + size_t(left + x)] =
                    decoded.pixels[size_t(y * decoded.width + x)] & 0xFFFFFF;
    }
    return shown;
}

TEST_F(TerminalPlaneTest, TheSixelStreamOfAStaffPageDecodesToThePlaneAtItsSize)
{
    Pages before = pagesAt(machine, 119), after = pagesAt(machine, 120);
    ScratchDirectory scratch;
    // Cells of 20 pixels: an image ends inside a band of six rows; of 18:
    // on a band. Where clear pixels keep what is there (xterm), the note's
    // image holds only the pixels it changed: the others decode as nothing.
    for (auto [cellHeight, keepsClear] : {std::pair{20, false}, {18, false}, {17, false}, {17, true}}) {
        Capabilities caps = capsFor(Graphics::Sixel);
        caps.cellHeight = cellHeight;
        caps.sixelKeepsClear = keepsClear;
        PlaneDrawer plane(caps);
        plane.resize(80, 25);
        int width = plane.pixelWidth(), height = int(plane.pixels().size()) / width;
        ASSERT_EQ(height, 25 * cellHeight);
        std::vector<uint32_t> shown = decodeSixels(plane.draw(before.staff.pixels.data(), PlaneDrawer::whole()), plane,
                                                   10, cellHeight);
        // A note after it, on top of the page.
        std::vector<uint32_t> note = decodeSixels(
            plane.draw(after.staff.pixels.data(), difference(before.staff, after.staff)), plane, 10, cellHeight);
        for (size_t i = 0; i < shown.size(); ++i)
            if (note[i])
                shown[i] = note[i];
        // Sixel colours are percentages: a pixel the scaler left as one of
        // the page's two colours decodes to the same VGA colour; one it mixed
        // from the two (at a line's edges) decodes to a grey between them.
        int mixed = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t want = plane.pixels()[size_t(y * width + x)] & 0xFFFFFF, got = shown[size_t(y * width + x)];
                if (want == Page || want == Ink || want == 0) {  // black beside the picture
                    ASSERT_EQ(nearestVga(got), nearestVga(want))
                        << x << "," << y << " cells of " << cellHeight << (keepsClear ? ", clear kept" : "");
                    continue;
                }
                ++mixed;
                for (int shift : {0, 8, 16}) {
                    int channel = int((got >> shift) & 0xFF);
                    ASSERT_GE(channel, 0x55 - 4) << x << "," << y;
                    ASSERT_LE(channel, 0xAA + 4) << x << "," << y;
                    ASSERT_LE(std::abs(channel - int(got & 0xFF)), 4) << x << "," << y;
                }
            }
        EXPECT_LT(mixed, width * height / 5);  // the lines' edges, and the notes'
    }
}

TEST_F(TerminalPlaneTest, KittyTilesDecodeToThePlaneAndReplaceThemselves)
{
    Pages before = pagesAt(machine, 119), after = pagesAt(machine, 120);
    PlaneDrawer plane(capsFor(Graphics::Kitty));
    plane.resize(80, 25);
    int width = plane.pixelWidth(), height = int(plane.pixels().size()) / width;
    CellRect a = plane.area();

    // Each image: a cursor move, its id, format, size in pixels and cells,
    // then its chunks of base64; put together where the cursor placed it.
    std::vector<uint32_t> shown(plane.pixels().size(), 0);
    auto place = [&](const std::string& bytes) {
        std::map<int, int> sent, deleted;
        size_t at = 0;
        while (at < bytes.size()) {
            int id = 0, column = 0, row = 0, format = 0, w = 0, h = 0, c = 0, r = 0, n = 0;
            EXPECT_TRUE(readCursor(bytes, at, column, row)) << at;
            if (std::sscanf(bytes.c_str() + at, "\x1b_Ga=d,d=I,q=2,i=%d", &id) == 1) {
                ++deleted[id];
                at = bytes.find("\x1b\\", at) + 2;
            }
            EXPECT_EQ(std::sscanf(bytes.c_str() + at, "\x1b_Ga=T,q=2,C=1,i=%d,f=%d,s=%d,v=%d,c=%d,r=%d,m=1\x1b\\%n",
                                  &id, &format, &w, &h, &c, &r, &n),
                      6);
            EXPECT_TRUE(n > 0);
            if (n <= 0)
                return std::pair{sent, deleted};
            at += size_t(n);
            ++sent[id];
            EXPECT_EQ(w, c * 10);
            EXPECT_EQ(h, r * 20);
            // Each chunk is base64 of its own, padded.
            std::vector<uint8_t> rgb;
            while (bytes.compare(at, 7, "\x1b_Gm=1;") == 0) {
                size_t end = bytes.find("\x1b\\", at);
                std::vector<uint8_t> chunk = base64(bytes.substr(at + 7, end - at - 7));
                rgb.insert(rgb.end(), chunk.begin(), chunk.end());
                at = end + 2;
            }
            EXPECT_EQ(bytes.compare(at, 8, "\x1b_Gm=0\x1b\\"), 0);
            at += 8;
            size_t bpp = size_t(format / 8);
            EXPECT_EQ(rgb.size(), size_t(w) * size_t(h) * bpp);
            for (int y = 0; y < h && rgb.size() == size_t(w) * size_t(h) * bpp; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * bpp;
                    shown[size_t((row - a.row) * 20 + y) * size_t(width) + size_t((column - a.column) * 10 + x)] =
                        uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                }
        }
        return std::pair{sent, deleted};
    };
    auto rgbOf = [](std::vector<uint32_t> pixels) {
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    };

    auto [first, none] = place(plane.draw(before.staff.pixels.data(), PlaneDrawer::whole()));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(shown, rgbOf(plane.pixels()));
    ASSERT_EQ(height, 500);

    // The note: a few tiles, each deleted before it is sent again under its id.
    auto [again, deleted] = place(plane.draw(after.staff.pixels.data(), difference(before.staff, after.staff)));
    EXPECT_EQ(shown, rgbOf(plane.pixels()));
    EXPECT_GE(again.size(), 1u);
    EXPECT_LE(again.size(), 4u);
    for (const auto& [id, times] : again) {
        EXPECT_EQ(times, 1);
        EXPECT_EQ(first.count(id), 1u);
        EXPECT_EQ(deleted[id], 1);
    }
    // A resize: the old tiles deleted before the new layout's are drawn.
    plane.resize(100, 30);
    std::string redrawn = plane.draw(after.staff.pixels.data(), {0, 0, 1, 1});
    size_t firstImage = redrawn.find("\x1b_Ga=T");
    for (const auto& [id, times] : first) {
        size_t deletion = redrawn.find("a=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\");
        EXPECT_LT(deletion, firstImage) << id;
    }
    EXPECT_EQ(plane.pixelWidth(), plane.area().columns * 10);
    // Leaving: every tile deleted, once.
    std::string erase = plane.erase();
    EXPECT_FALSE(erase.empty());
    EXPECT_EQ(plane.erase(), "");
    for (size_t at = 0; (at = erase.find("\x1b_Ga=d,d=I,q=2,i=", at)) != std::string::npos; ++at) {
        int id = 0;
        EXPECT_EQ(std::sscanf(erase.c_str() + at, "\x1b_Ga=d,d=I,q=2,i=%d", &id), 1);
        EXPECT_EQ(redrawn.find("i=" + std::to_string(id) + ","), redrawn.rfind("i=" + std::to_string(id) + ","))
            << "one image " << id;
    }
}

}  // namespace
