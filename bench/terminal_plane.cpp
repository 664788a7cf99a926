// What the terminal host's graphics plane costs on the staff page at 80x25
// (cells of 10x20 pixels for the images): the bytes and the time to draw one
// note (the damage the composer reports for it), in each mode, beside a
// redraw of the whole page, and the whole page beside its peers measured in
// the same run: img2sixel of the same page (as a PNG of the plane's size on
// the terminal) for sixel, and chafa's own print of a whole canvas for the
// symbols; and in sixel a whole page drawn note by note, its empty staves
// and each note after them, beside img2sixel of the finished page.
//   build/terminal_plane
#include <chafa.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/png.h"
#include "music/musiclib.h"
#include "platform/graph/graphics.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/terminal/plane.h"
#include "platform/video/composer.h"
#include "staff/notepic.h"

namespace {

using host::terminal::Capabilities;
using host::terminal::Graphics;
using host::terminal::PlaneDrawer;

constexpr int Notes = 150;  // within the first page
constexpr int Rounds = 15;  // each figure the median of this many

double nowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A melody over two octaves, the same on every run.
std::vector<NOTEREC> piece()
{
    std::vector<NOTEREC> records;
    uint32_t seed = 2024;
    for (int i = 0; i < Notes; ++i) {
        seed = seed * 1103515245u + 12345u;
        records.push_back({int8_t(3 + (seed >> 16) % 2), int8_t((seed >> 8) % 12 + 1), 0, 200});
    }
    return records;
}

// The page with its staves and the damage of each note after them.
struct Page {
    std::vector<uint32_t> empty;
    std::vector<std::vector<uint32_t>> frames;  // after each note
    std::vector<video::PixelRect> damage;
};

Page staffPage()
{
    Page page;
    video::Composer composer;
    setgraphmode(VGAHI);
    setcolor(8);
    setbkcolor(7);
    cleardevice();
    displaylines();
    composer.compose(video::memory, 0);
    page.empty = composer.copy();
    int16_t x = 15, y = 55;
    for (const NOTEREC& record : piece()) {
        putnote(&x, &y, &record);
        page.damage.push_back(composer.compose(video::memory, 0));
        page.frames.push_back(composer.copy());
    }
    return page;
}

Capabilities capsFor(Graphics graphics, bool keepsClear = false)
{
    Capabilities caps;
    caps.graphics = graphics;
    caps.sixelKeepsClear = keepsClear;
    caps.cellWidth = 10;
    caps.cellHeight = 20;
    return caps;
}

struct Figures {
    double pageBytes = 0, pageMs = 0, noteBytes = 0, noteMs = 0;
};

// In symbols mode the figures are cells: those the cell writer gets to send
// (the plane's area for the page, the cells that changed for a note).
Figures measure(Graphics graphics, bool keepsClear, const Page& page)
{
    std::vector<double> pageMs, noteMs;
    Figures f;
    for (int round = 0; round < Rounds; ++round) {
        PlaneDrawer plane(capsFor(graphics, keepsClear));
        plane.resize(80, 25);
        double start = nowMs();
        std::string bytes = plane.draw(page.empty.data(), PlaneDrawer::whole());
        pageMs.push_back(nowMs() - start);
        f.pageBytes = graphics == Graphics::Symbols ? double(plane.area().columns * plane.area().rows)
                                                    : double(bytes.size());
        size_t noteBytes = 0;
        double noteTime = 0;
        for (size_t i = 0; i < page.frames.size(); ++i) {
            std::vector<host::terminal::TermCell> before = plane.cells().cells;
            start = nowMs();
            noteBytes += plane.draw(page.frames[i].data(), page.damage[i]).size();
            noteTime += nowMs() - start;
            for (size_t c = 0; c < before.size(); ++c)
                noteBytes += before[c] != plane.cells().cells[c];
        }
        noteMs.push_back(noteTime / double(page.frames.size()));
        f.noteBytes = double(noteBytes) / double(page.frames.size());
    }
    f.pageMs = median(pageMs);
    f.noteMs = median(noteMs);
    return f;
}

// img2sixel of a page at the same size, as a separate program: its whole
// run, start-up included.
Figures img2sixel(const std::vector<uint32_t>& image)
{
    PlaneDrawer plane(capsFor(Graphics::Sixel));
    plane.resize(80, 25);
    plane.draw(image.data(), PlaneDrawer::whole());
    image::Picture picture{plane.pixelWidth(), int(plane.pixels().size()) / plane.pixelWidth(), plane.pixels()};
    std::string png = "/tmp/terminal_plane_bench.png", six = "/tmp/terminal_plane_bench.six";
    std::FILE* out = std::fopen(png.c_str(), "wb");
    image::writePng(out, picture);
    std::fclose(out);
    std::vector<double> ms;
    std::string command = "img2sixel -o " + six + " " + png;
    for (int round = 0; round < Rounds; ++round) {
        double start = nowMs();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "terminal_plane: img2sixel failed\n");
            std::exit(1);
        }
        ms.push_back(nowMs() - start);
    }
    Figures f;
    f.pageMs = median(ms);
    std::FILE* in = std::fopen(six.c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    f.pageBytes = double(std::ftell(in));
    std::fclose(in);
    std::remove(png.c_str());
    std::remove(six.c_str());
    return f;
}

// chafa's own symbols for the whole page: a canvas of the same cells from the
// plane, printed with 24-bit colours.
Figures chafaSymbols(const Page& page)
{
    PlaneDrawer plane(Capabilities{});
    plane.resize(80, 25);
    host::terminal::CellRect a = plane.area();
    char* envp[] = {const_cast<char*>("TERM=xterm-256color"), nullptr};
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp);
    std::vector<double> ms;
    Figures f;
    for (int round = 0; round < Rounds; ++round) {
        double start = nowMs();
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, a.columns, a.rows);
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        ChafaCanvas* canvas = chafa_canvas_new(config);
        chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_BGRA8_UNASSOCIATED,
                                     reinterpret_cast<const guint8*>(page.empty.data()), video::GraphWidth,
                                     video::GraphHeight, video::GraphWidth * 4);
        GString* printed = chafa_canvas_print(canvas, info);
        ms.push_back(nowMs() - start);
        f.pageBytes = double(printed->len);
        g_string_free(printed, TRUE);
        chafa_canvas_unref(canvas);
        chafa_canvas_config_unref(config);
    }
    chafa_term_info_unref(info);
    f.pageMs = median(ms);
    return f;
}

}  // namespace

int main()
{
    host::HeadlessHost machine;
    host::install(&machine);
    Page page = staffPage();

    struct Row {
        const char* name;
        Graphics graphics;
        bool keepsClear = false;  // sixel as xterm has it: a note sends only the pixels it changed
    };
    std::printf("staff page at 80x25 (images: cells of 10x20 pixels), %d notes, medians of %d runs\n", Notes, Rounds);
    std::printf("%-8s %12s %10s %12s %10s %10s\n", "mode", "page bytes", "page ms", "note bytes", "note ms",
                "note/page");
    Figures sixel, sixelXterm;
    for (Row row : {Row{"sixel", Graphics::Sixel}, Row{"sixel/x", Graphics::Sixel, true}, Row{"kitty", Graphics::Kitty},
                    Row{"iterm", Graphics::Iterm}, Row{"symbols", Graphics::Symbols}}) {
        Figures f = measure(row.graphics, row.keepsClear, page);
        if (row.graphics == Graphics::Sixel)
            (row.keepsClear ? sixelXterm : sixel) = f;
        std::printf("%-8s %12.0f %10.3f %12.0f %10.3f %9.4fx\n", row.name, f.pageBytes, f.pageMs, f.noteBytes, f.noteMs,
                    f.noteBytes / f.pageBytes);
    }
    std::printf(
        "(symbols: cells, not bytes, for the cell writer: the plane's for the page, the changed ones for a "
        "note; sixel/x: as xterm keeps an image's clear pixels, a note sends only those it changed)\n");
    Figures peer = img2sixel(page.empty);
    std::printf(
        "img2sixel, whole page: %.0f bytes, %.3f ms (a program's whole run); ours %.2fx the bytes, %.2fx "
        "the time\n",
        peer.pageBytes, peer.pageMs, sixel.pageBytes / peer.pageBytes, sixel.pageMs / peer.pageMs);
    Figures finished = img2sixel(page.frames.back());
    std::printf("img2sixel, the finished page: %.0f bytes, %.3f ms\n", finished.pageBytes, finished.pageMs);
    for (const auto& [name, f] : {std::pair{"sixel", sixel}, std::pair{"sixel/x", sixelXterm}}) {
        double byNote = f.pageBytes + f.noteBytes * Notes, byNoteMs = f.pageMs + f.noteMs * Notes;
        std::printf(
            "%s, the page note by note: %.0f bytes, %.3f ms: %.2fx the bytes (goal 1.5x), %.2fx the time (goal 1x)\n",
            name, byNote, byNoteMs, byNote / finished.pageBytes, byNoteMs / finished.pageMs);
    }
    Figures chafa = chafaSymbols(page);
    std::printf("chafa's own symbols, whole page: %.0f bytes, %.3f ms\n", chafa.pageBytes, chafa.pageMs);
}
