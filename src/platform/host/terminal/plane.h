// The graphics plane in a terminal: the composer's 640x480 picture laid out at
// 4:3 on whole cells, as large as fits and centred, and drawn where it changed
// as sixel images (sixel.h), kitty or iTerm2 images through libchafa, or as
// symbols in cells (symbols.h).
//
// How the host calls it:
//   PlaneDrawer plane(caps);                 // once, from decideCapabilities
//   plane.resize(columns, rows);             // at start and on SIGWINCH (caps' cell pixels, or new ones);
//                                            // the next draw then draws all of it, whatever its damage
//   ... when it enters graphics mode: blank the terminal, then draw all of it:
//   std::string bytes = plane.draw(composer.image(), PlaneDrawer::whole());
//   ... each frame after: plane.draw(composer.image(), composer.compose(...))
//   Pixel modes: write `bytes` as they are: each image is preceded by its
//     cursor move (CUP), so put the cursor back after. With sixel, set mode
//     8452 (the cursor stays right of an image) while the plane shows, or an
//     image on the last row scrolls the screen.
//   Symbols mode: `bytes` is empty and cells() holds the whole terminal, the
//     plane in its area() and blanks around it, for the cell writer.
//   ... when it leaves graphics mode: write plane.erase() (kitty's images; the
//     others are gone once the screen is erased), then draw the whole text
//     screen again (the images are not cells the writer knows of).
// A mouse cell (c, r) is the plane's pixel
//   video::screenPoint(c + 0.5, r + 0.5, plane.shown(), true).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/terminal/capabilities.h"
#include "platform/host/terminal/cells.h"
#include "platform/host/terminal/symbols.h"
#include "platform/video/picture_scaler.h"
#include "platform/video/screen_point.h"
#include "platform/video/text_painter.h"

// libchafa's, kept out of the includers' sight.
struct ChafaTermInfo;

namespace host::terminal {

// Cells of the terminal, from 0 at the top left.
struct CellRect {
    int column = 0, row = 0, columns = 0, rows = 0;
    bool operator==(const CellRect&) const = default;
};

class PlaneDrawer {
public:
    explicit PlaneDrawer(const Capabilities& caps);
    ~PlaneDrawer();
    PlaneDrawer(const PlaneDrawer&) = delete;
    PlaneDrawer& operator=(const PlaneDrawer&) = delete;

    // The terminal's size in cells, and a cell's in pixels (0: as the capabilities said).
    void resize(int columns, int rows, int cellWidth = 0, int cellHeight = 0);

    // Where the plane shows, and the same for video::screenPoint.
    CellRect area() const { return placed; }
    video::ShownRect shown() const;

    // All of the plane, for a first draw.
    static video::PixelRect whole() { return {0, 0, video::GraphWidth, video::GraphHeight}; }

    // Draws the part `damage` of `image` (the plane's picture, 640x480 pixels
    // of 0xFFRRGGBB): the bytes to write in pixel modes, cells() in symbols mode.
    std::string draw(const uint32_t* image, video::PixelRect damage);

    // Symbols mode: the terminal's cells.
    const CellGrid& cells() const { return grid; }

    // The bytes that take the plane's images off the terminal (kitty's are
    // not cells: text written over them does not remove them).
    std::string erase();

    // The pixels drawn from, row by row, pixelWidth() wide: in pixel modes the
    // images' (area() in cells' pixels, what a decoded stream is compared
    // with), in symbols mode the 8x8 a cell that the symbols are chosen for.
    const std::vector<uint32_t>& pixels() const { return target; }
    int pixelWidth() const { return placed.columns * cellW; }

private:
    std::string drawImage(const CellRect& cells, int id, bool replaced);
    void keepFewColours(const video::PixelRect& rect);
    void drawSymbols(const uint32_t* image, video::PixelRect damage);

    Capabilities caps;
    int terminalColumns = 0, terminalRows = 0;
    int cellW = 0, cellH = 0;  // pixels of a cell (pixel modes) or of its symbol (symbols mode: 8x8)
    CellRect placed;
    video::PixelRect picture;  // where the picture is in the area's pixels
    CellGrid grid;

    ChafaTermInfo* termInfo = nullptr;
    std::vector<Symbol> symbols;  // symbols mode

    video::PictureScaler scaler;
    std::vector<uint32_t> target;  // the plane at its size on the terminal
    std::vector<uint32_t> sent;    // sixel where clear pixels keep theirs: what the terminal shows of it
    std::vector<int> sentTiles;    // kitty: the ids on the terminal
    int tileColumns = 0, tileRows = 0;
    bool redrawAll = true;  // since the layout changed
};

}  // namespace host::terminal
