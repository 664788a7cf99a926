#include "platform/host/terminal/plane.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/host/terminal/sixel.h"

namespace host::terminal {

namespace {

// A cell's symbol is judged on 8x8 pixels.
constexpr int SymbolPixels = 8;

// A cell's shape when the terminal does not tell its pixels: most fonts are
// twice as high as wide.
constexpr int AssumedCellWidth = 8, AssumedCellHeight = 16;

// The plane's pixels a side at the most, as a 4K screen shows it whole: a
// terminal's claim of more (a huge cell, a huge window) gets a plane this
// large, centred.
constexpr int MaxPlanePixels = 3072;

// Kitty's images are tiles of 2x2 cells with ids of their own, so that a
// change is sent again as the few tiles it touches, each replacing itself;
// on a plane of many cells, fewer tiles of more.
constexpr int TileCells = 2, MostTilesAcross = 64, MostTilesDown = 48;
constexpr int FirstTileId = 0x4B5000;  // far from the small ids other programs pick

int ceilDiv(int a, int b) { return (a + b - 1) / b; }

std::string cursorTo(int column, int row)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", row + 1, column + 1);
    return buffer;
}

void setSeq(ChafaTermInfo* info, ChafaTermSeq seq, const std::string& text)
{
    chafa_term_info_set_seq(info, seq, text.c_str(), nullptr);
}

ChafaTermInfo* imageTermInfo()
{
    ChafaTermInfo* info = chafa_term_info_new();
    setSeq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMAGE_CHUNK, "\x1b_Gm=1;");
    setSeq(info, CHAFA_TERM_SEQ_END_KITTY_IMAGE_CHUNK, "\x1b\\");
    setSeq(info, CHAFA_TERM_SEQ_END_KITTY_IMAGE, "\x1b_Gm=0\x1b\\");
    // Sized in cells, stretched to them; the cursor stays, so an image on the
    // last row does not scroll the screen.
    setSeq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE,
           "\x1b]1337;File=inline=1;width=%1;height=%2;preserveAspectRatio=0;doNotMoveCursor=1:");
    setSeq(info, CHAFA_TERM_SEQ_END_ITERM2_IMAGE, "\a");
    return info;
}

// Kitty's image `id`, quiet (no reply to read), the cursor left where it is.
void setKittyImage(ChafaTermInfo* info, int id)
{
    setSeq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1,
           "\x1b_Ga=T,q=2,C=1,i=" + std::to_string(id) + ",f=%1,s=%2,v=%3,c=%4,r=%5,m=1\x1b\\");
}

std::string kittyDelete(int id) { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\"; }

ChafaCanvas* newCanvas(ChafaPixelMode mode, int columns, int rows, int cellWidth, int cellHeight)
{
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(config, mode);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_work_factor(config, 1.0f);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    return canvas;
}

// The plane's most common colour, from every fourth pixel.
uint32_t pageColour(const uint32_t* image)
{
    std::vector<std::pair<uint32_t, int>> counts;
    for (int y = 0; y < video::GraphHeight; y += 2)
        for (int x = 0; x < video::GraphWidth; x += 2) {
            uint32_t c = image[size_t(y) * video::GraphWidth + size_t(x)];
            auto found = std::find_if(counts.begin(), counts.end(), [c](const auto& e) { return e.first == c; });
            if (found == counts.end())
                counts.push_back({c, 1});
            else
                ++found->second;
        }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// A box's colour: its most common other than the page's, if it has one.
uint32_t boxColour(const uint32_t* image, const video::PixelRect& box, uint32_t page)
{
    std::array<std::pair<uint32_t, int>, 4> counts{};
    size_t kinds = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            uint32_t c = image[size_t(y) * video::GraphWidth + size_t(x)];
            if (c == page)
                continue;
            size_t k = 0;
            while (k < kinds && counts[k].first != c)
                ++k;
            if (k == kinds && kinds < counts.size())
                counts[kinds++] = {c, 0};
            if (k < kinds)
                ++counts[k].second;
        }
    if (kinds == 0)
        return page;
    return std::max_element(counts.begin(), counts.begin() + kinds,
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

}  // namespace

PlaneDrawer::PlaneDrawer(const Capabilities& capabilities) : caps(capabilities)
{
    // The images are a few cells each: handing each to a pool of threads
    // costs chafa twenty times the drawing (4 ms a note against 0.2).
    chafa_set_n_threads(1);
    if (caps.graphics == Graphics::Symbols)
        symbols = symbolsOf(caps.symbols);
    else
        termInfo = imageTermInfo();
}

PlaneDrawer::~PlaneDrawer()
{
    if (termInfo)
        chafa_term_info_unref(termInfo);
}

void PlaneDrawer::resize(int columns, int rows, int cellWidth, int cellHeight)
{
    terminalColumns = std::max(0, columns);
    terminalRows = std::max(0, rows);
    int w = cellWidth > 0 ? cellWidth : caps.cellWidth, h = cellHeight > 0 ? cellHeight : caps.cellHeight;
    if (w <= 0 || h <= 0)
        w = AssumedCellWidth, h = AssumedCellHeight;
    // Whole cells at 4:3 as near as they come, within the terminal and the
    // largest plane.
    bool symbolsMode = caps.graphics == Graphics::Symbols;
    int fitColumns = std::min(terminalColumns, MaxPlanePixels / (symbolsMode ? SymbolPixels : w)),
        fitRows = std::min(terminalRows, MaxPlanePixels / (symbolsMode ? SymbolPixels : h));
    video::PixelRect area = video::pictureArea(fitColumns * w, fitRows * h);
    int usedColumns = std::min(fitColumns, (area.right - area.left + w / 2) / w),
        usedRows = std::min(fitRows, (area.bottom - area.top + h / 2) / h);
    if (usedColumns == 0 || usedRows == 0)
        usedColumns = usedRows = 0;
    placed = {(terminalColumns - usedColumns) / 2, (terminalRows - usedRows) / 2, usedColumns, usedRows};
    if (symbolsMode) {
        cellW = cellH = SymbolPixels;
        grid.resize(terminalColumns, terminalRows);
        for (TermCell& cell : grid.cells)
            cell = TermCell{U' ', 0x000000, 0x000000};
    } else {
        cellW = w;
        cellH = h;
    }
    target.assign(size_t(placed.columns * cellW) * size_t(placed.rows * cellH), 0xFF000000);
    sent.assign(caps.graphics == Graphics::Sixel && caps.sixelKeepsClear ? target.size() : 0, 0);
    // In pixels the picture keeps 4:3 exactly, black in what is left of its cells.
    picture = symbolsMode ? video::PixelRect{0, 0, placed.columns * cellW, placed.rows * cellH}
                          : video::pictureArea(placed.columns * cellW, placed.rows * cellH);
    tileColumns = std::max(TileCells, ceilDiv(placed.columns, MostTilesAcross));
    tileRows = std::max(TileCells, ceilDiv(placed.rows, MostTilesDown));
    scaler = video::PictureScaler{};
    redrawAll = true;
}

video::ShownRect PlaneDrawer::shown() const
{
    if (cellW <= 0 || cellH <= 0)
        return {double(placed.column), double(placed.row), 0, 0};
    return {placed.column + double(picture.left) / cellW, placed.row + double(picture.top) / cellH,
            double(picture.right - picture.left) / cellW, double(picture.bottom - picture.top) / cellH};
}

std::string PlaneDrawer::draw(const uint32_t* image, video::PixelRect damage)
{
    if (placed.columns <= 0 || placed.rows <= 0)
        return {};
    std::string bytes;
    // All of it: the terminal shows none of it (entering graphics mode, or a new layout).
    bool everything = redrawAll || (damage.left <= 0 && damage.top <= 0 && damage.right >= video::GraphWidth &&
                                    damage.bottom >= video::GraphHeight);
    if (redrawAll) {
        damage = whole();
        if (caps.graphics == Graphics::Kitty)
            bytes = erase();
        redrawAll = false;
    }
    damage.left = std::max(damage.left, 0);
    damage.top = std::max(damage.top, 0);
    damage.right = std::min(damage.right, video::GraphWidth);
    damage.bottom = std::min(damage.bottom, video::GraphHeight);
    if (damage.empty())
        return bytes;
    if (caps.graphics == Graphics::Symbols) {
        drawSymbols(image, damage);
        return bytes;
    }
    int width = placed.columns * cellW;
    video::PixelRect changed = scaler.draw(image, video::GraphWidth, video::GraphHeight, damage, target.data(), width,
                                           picture);
    if (changed.empty())
        return bytes;
    CellRect cells{changed.left / cellW, changed.top / cellH, 0, 0};
    cells.columns = ceilDiv(changed.right, cellW) - cells.column;
    cells.rows = ceilDiv(changed.bottom, cellH) - cells.row;
    if (caps.graphics == Graphics::Sixel) {
        keepFewColours(changed);
        // Whole cells: mlterm paints black what of a cell an image leaves
        // out, and its clear pixels. Where those keep what was there (xterm),
        // from the first changed cell's corner to the last changed pixel,
        // leaving out the pixels already shown.
        int pitch = placed.columns * cellW;
        size_t start = size_t(cells.row * cellH) * size_t(pitch) + size_t(cells.column * cellW);
        bool keeps = caps.sixelKeepsClear && !everything;
        bytes += cursorTo(placed.column + cells.column, placed.row + cells.row) +
                 sixelImage(target.data() + start, pitch,
                            keeps ? changed.right - cells.column * cellW : cells.columns * cellW,
                            keeps ? changed.bottom - cells.row * cellH : cells.rows * cellH,
                            keeps ? sent.data() + start : nullptr);
        if (!caps.sixelKeepsClear)
            return bytes;
        if (everything)
            sent = target;
        for (int y = changed.top; y < changed.bottom; ++y)
            std::copy_n(target.data() + size_t(y) * size_t(pitch) + size_t(changed.left), changed.right - changed.left,
                        sent.data() + size_t(y) * size_t(pitch) + size_t(changed.left));
        return bytes;
    }
    if (caps.graphics == Graphics::Iterm)
        return bytes + drawImage(cells, 0, false);
    int tilesAcross = ceilDiv(placed.columns, tileColumns);
    for (int ty = cells.row / tileRows; ty < ceilDiv(cells.row + cells.rows, tileRows); ++ty)
        for (int tx = cells.column / tileColumns; tx < ceilDiv(cells.column + cells.columns, tileColumns); ++tx) {
            CellRect tile{tx * tileColumns, ty * tileRows, 0, 0};
            tile.columns = std::min(tileColumns, placed.columns - tile.column);
            tile.rows = std::min(tileRows, placed.rows - tile.row);
            int id = FirstTileId + ty * tilesAcross + tx;
            bool replaced = std::find(sentTiles.begin(), sentTiles.end(), id) != sentTiles.end();
            if (!replaced)
                sentTiles.push_back(id);
            bytes += drawImage(tile, id, replaced);
        }
    return bytes;
}

// Sixel's colours are a palette each image defines anew: the scaler's blends
// at the edges of lines, in steps of 1/255, would make dozens of greys of it,
// most of the bytes. In steps of a third of 85 the VGA's colours stay exact
// (their channels are 0, 85, 170 and 255) and an edge has two greys between
// them.
void PlaneDrawer::keepFewColours(const video::PixelRect& rect)
{
    int pitch = placed.columns * cellW;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (uint32_t *p = target.data() + size_t(y) * size_t(pitch) + size_t(rect.left),
                      *end = p + (rect.right - rect.left);
             p < end; ++p) {
            uint32_t c = *p, rounded = c & 0xFF000000;
            for (int shift : {0, 8, 16})
                rounded |= ((((c >> shift) & 0xFF) * 3 + 42) / 85 * 85 + 1) / 3 << shift;
            *p = rounded;
        }
}

// One image of `cells` (within the area) from the scaled picture, with the
// cursor move before it; for kitty, under `id`, the image of that id deleted
// first if there is one.
std::string PlaneDrawer::drawImage(const CellRect& cells, int id, bool replaced)
{
    ChafaPixelMode mode = caps.graphics == Graphics::Kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_ITERM2;
    if (mode == CHAFA_PIXEL_MODE_KITTY)
        setKittyImage(termInfo, id);
    ChafaCanvas* canvas = newCanvas(mode, cells.columns, cells.rows, cellW, cellH);
    int pitch = placed.columns * cellW;
    const uint32_t* first = target.data() + size_t(cells.row * cellH) * size_t(pitch) + size_t(cells.column * cellW);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED, reinterpret_cast<const guint8*>(first),
                                 cells.columns * cellW, cells.rows * cellH, pitch * int(sizeof(uint32_t)));
    GString* printed = chafa_canvas_print(canvas, termInfo);
    std::string bytes = cursorTo(placed.column + cells.column, placed.row + cells.row);
    if (replaced)
        bytes += kittyDelete(id);
    bytes.append(printed->str, printed->len);
    g_string_free(printed, TRUE);
    chafa_canvas_unref(canvas);
    return bytes;
}

// The plane taken down to 8x8 pixels a cell, each pixel from its box of
// plane pixels: the page's colour gives way to any other there, so that a
// line one plane pixel thick stays a line instead of fading into the page.
void PlaneDrawer::drawSymbols(const uint32_t* image, video::PixelRect damage)
{
    int width = placed.columns * SymbolPixels, height = placed.rows * SymbolPixels;
    auto boxStart = [](int p, int placedSize, int source) { return int(int64_t(p) * source / placedSize); };
    uint32_t page = pageColour(image);
    // The cells whose boxes reach into the damage.
    int left = int(int64_t(damage.left) * width / video::GraphWidth) / SymbolPixels;
    int top = int(int64_t(damage.top) * height / video::GraphHeight) / SymbolPixels;
    int right = std::min(placed.columns, ceilDiv(ceilDiv(damage.right * width, video::GraphWidth), SymbolPixels));
    int bottom = std::min(placed.rows, ceilDiv(ceilDiv(damage.bottom * height, video::GraphHeight), SymbolPixels));
    for (int y = top * SymbolPixels; y < bottom * SymbolPixels; ++y) {
        video::PixelRect box{0, boxStart(y, height, video::GraphHeight), 0, 0};
        box.bottom = std::max(box.top + 1, boxStart(y + 1, height, video::GraphHeight));
        for (int x = left * SymbolPixels; x < right * SymbolPixels; ++x) {
            box.left = boxStart(x, width, video::GraphWidth);
            box.right = std::max(box.left + 1, boxStart(x + 1, width, video::GraphWidth));
            target[size_t(y) * size_t(width) + size_t(x)] = boxColour(image, box, page);
        }
    }
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) {
            Drawn d = bestSymbol(
                symbols, target.data() + size_t(row * SymbolPixels) * size_t(width) + size_t(column * SymbolPixels),
                width);
            grid.at(placed.column + column, placed.row + row) = TermCell{d.ch, d.fg, d.bg, false};
        }
}

std::string PlaneDrawer::erase()
{
    std::string bytes;
    for (int id : sentTiles)
        bytes += kittyDelete(id);
    sentTiles.clear();
    return bytes;
}

}  // namespace host::terminal
