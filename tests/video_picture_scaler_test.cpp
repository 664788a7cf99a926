// The window's picture redrawn where it changed is, pixel for pixel, the
// picture scaled whole, enlarging by whole and by broken factors and
// shrinking, with changes at the edges, the corners and inside; whole
// multiples are nearest neighbour, and the filter keeps flat colours exact.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/video/picture_scaler.h"

namespace {

using video::PictureScaler;

struct ScaleCase {
    int width, height;  // the plane
    int placedWidth, placedHeight;
};

const ScaleCase scaleCases[] = {
    {640, 480, 1280, 960}, {640, 480, 1920, 1440}, {720, 400, 1280, 960},
    {640, 480, 1024, 768}, {720, 400, 1024, 768},  {720, 400, 1440, 1080},
    {640, 480, 1000, 750}, {640, 480, 600, 450},   {720, 400, 2560, 1920},
};

const video::PixelRect damages[] = {
    {0, 0, 1, 1},         {17, 33, 26, 49},   {100, 100, 101, 300}, {0, 0, 640, 16},
    {631, 384, 640, 400}, {300, 5, 380, 400}, {10, 10, 630, 390},
};

// A window's pixels, the picture placed inside with a margin.
struct Pixels {
    int w, h;
    std::vector<uint32_t> p;
    Pixels(int w, int h) : w(w), h(h), p(size_t(w) * h, 0x123456) {}
    uint32_t at(int x, int y) const { return p[size_t(y) * w + x] & 0xFFFFFF; }
    uint32_t* data() { return p.data(); }
};

void fill(std::vector<uint32_t>& image, int width, const video::PixelRect& part, std::mt19937& random)
{
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            image[size_t(y) * width + x] = 0xFF000000 | (random() & 0xFFFFFF);
}

// Each plane and size with each change, a test case of its own.
class PictureScalerRedraw : public testing::TestWithParam<std::tuple<ScaleCase, video::PixelRect>> {};

TEST_P(PictureScalerRedraw, RedrawingTheChangedPartGivesThePictureScaledWhole)
{
    const auto& [c, d] = GetParam();
    std::mt19937 random(12);
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.placedWidth << "x" << c.placedHeight
                                    << ", change " << d.left << "," << d.top << "-" << d.right << "," << d.bottom);
    video::PixelRect whole{0, 0, c.width, c.height};
    video::PixelRect part{d.left, d.top, std::min(d.right, c.width), std::min(d.bottom, c.height)};
    std::vector<uint32_t> image(size_t(c.width) * c.height);
    fill(image, c.width, whole, random);
    video::PixelRect picture{5, 3, 5 + c.placedWidth, 3 + c.placedHeight};
    int w = c.placedWidth + 9, h = c.placedHeight + 4;
    Pixels kept(w, h), fresh(w, h), before(w, h);
    PictureScaler updating, redrawing;
    updating.draw(image.data(), c.width, c.height, whole, kept.data(), w, picture);
    updating.draw(image.data(), c.width, c.height, whole, before.data(), w, picture);

    fill(image, c.width, part, random);
    video::PixelRect changed = updating.draw(image.data(), c.width, c.height, part, kept.data(), w, picture);
    redrawing.draw(image.data(), c.width, c.height, whole, fresh.data(), w, picture);
    int mismatches = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            mismatches += kept.at(x, y) != fresh.at(x, y);
            bool inside = x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom;
            outside += !inside && kept.at(x, y) != before.at(x, y);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(outside, 0) << "pixels changed outside the reported rectangle";
}

// Named as 640x480_to_1280x960_change_17_33_26_49.
std::string redrawName(const testing::TestParamInfo<PictureScalerRedraw::ParamType>& info)
{
    const auto& [c, d] = info.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + "_to_" + std::to_string(c.placedWidth) + "x" +
           std::to_string(c.placedHeight) + "_change_" + std::to_string(d.left) + "_" + std::to_string(d.top) + "_" +
           std::to_string(d.right) + "_" + std::to_string(d.bottom);
}

INSTANTIATE_TEST_SUITE_P(PictureScaler, PictureScalerRedraw,
                         testing::Combine(testing::ValuesIn(scaleCases), testing::ValuesIn(damages)), redrawName);

// The filter as defined, one window pixel at a time: two plane pixels mixed
// across for each of two plane rows, then those two mixed down.
uint32_t filtered(const std::vector<uint32_t>& image, int width, const video::ScaleAxis& columns,
                  const video::ScaleAxis& rows, int x, int y)
{
    auto mix = [](uint32_t a, uint32_t b, uint32_t share) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            uint32_t ab = (a >> shift) & 0xFF, bb = (b >> shift) & 0xFF;
            out |= ((ab * (256 - share) + bb * share + 128) >> 8) << shift;
        }
        return out;
    };
    auto across = [&](int row) {
        const uint32_t* in = &image[size_t(row) * width];
        return mix(in[columns[x].first], in[columns[x].second], columns[x].share);
    };
    return mix(across(rows[y].first), across(rows[y].second), rows[y].share) & 0xFFFFFF;
}

// Text and plots repeat rows, whole or in part, near and far; a row may be
// filtered once for its repeats, but only where the columns drawn reach.
TEST(PictureScaler, RepeatedRowsComeOutAsTheFilterDefinesThem)
{
    std::mt19937 random(3);
    for (const ScaleCase& c : scaleCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.placedWidth << "x"
                                        << c.placedHeight);
        std::vector<uint32_t> patterns[3];
        for (auto& p : patterns) {
            p.resize(size_t(c.width));
            fill(p, c.width, {0, 0, c.width, 1}, random);
        }
        // Rows alike left of the last column, and half of them apart in it.
        std::vector<uint32_t> image(size_t(c.width) * c.height);
        for (int y = 0; y < c.height; ++y) {
            const std::vector<uint32_t>& row = patterns[random() % 3];
            std::copy(row.begin(), row.end(), image.begin() + y * c.width);
            image[size_t(y) * c.width + c.width - 1] ^= (y % 2) * 0x00FF00;
        }
        Pixels drawn(c.placedWidth, c.placedHeight);
        PictureScaler scaler;
        video::PixelRect whole{0, 0, c.width, c.height}, placed{0, 0, c.placedWidth, c.placedHeight};
        scaler.draw(image.data(), c.width, c.height, whole, drawn.data(), c.placedWidth, placed);
        video::PixelRect part{100, 0, 300, c.height};
        for (int y = 0; y < c.height; y += 7)
            image[size_t(y) * c.width + 150] = patterns[0][150] ^ 0xFF;
        scaler.draw(image.data(), c.width, c.height, part, drawn.data(), c.placedWidth, placed);

        video::ScaleAxis columns, rows;
        columns.prepare(c.width, c.placedWidth);
        rows.prepare(c.height, c.placedHeight);
        int mismatches = 0;
        for (int y = 0; y < c.placedHeight; ++y)
            for (int x = 0; x < c.placedWidth; ++x)
                mismatches += drawn.at(x, y) != filtered(image, c.width, columns, rows, x, y);
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(PictureScaler, WholeMultiplesAreSdlsNearestNeighbour)
{
    std::mt19937 random(7);
    for (int factor : {1, 2, 4}) {
        std::vector<uint32_t> image(640 * 480);
        fill(image, 640, {0, 0, 640, 480}, random);
        SDL_Rect place{2, 1, 640 * factor, 480 * factor};
        int w = place.w + 4, h = place.h + 2;
        Pixels drawn(w, h);
        PictureScaler().draw(image.data(), 640, 480, {0, 0, 640, 480}, drawn.data(), w,
                             {place.x, place.y, place.x + place.w, place.y + place.h});
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(image.data(), 640, 480, 32, 640 * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(sdl, nullptr, 0x123456);
        SDL_BlitScaled(source, nullptr, sdl, &place);
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mismatches += drawn.at(x, y) !=
                              (static_cast<const uint32_t*>(sdl->pixels)[y * sdl->pitch / 4 + x] & 0xFFFFFF);
        SDL_FreeSurface(source);
        SDL_FreeSurface(sdl);
        EXPECT_EQ(mismatches, 0) << "at " << factor << "x";
    }
}

// Text cells are flat colour but for their glyphs: a cell's colour must come
// out exact, and an edge between two colours only ever mixes those two.
TEST(PictureScaler, FlatColoursStayExactAndEdgesMixOnlyTheirTwo)
{
    constexpr uint32_t Left = 0xFFAA00AA, Right = 0xFF55FFFF;
    for (const ScaleCase& c : scaleCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.placedWidth << "x"
                                        << c.placedHeight);
        std::vector<uint32_t> image(size_t(c.width) * c.height, Left);
        for (int y = 0; y < c.height; ++y)
            std::fill_n(image.begin() + y * c.width + c.width / 2, c.width - c.width / 2, Right);
        Pixels drawn(c.placedWidth, c.placedHeight);
        PictureScaler().draw(image.data(), c.width, c.height, {0, 0, c.width, c.height}, drawn.data(), c.placedWidth,
                             {0, 0, c.placedWidth, c.placedHeight});
        EXPECT_EQ(drawn.at(0, c.placedHeight / 2), Left & 0xFFFFFF);
        EXPECT_EQ(drawn.at(c.placedWidth - 1, c.placedHeight / 2), Right & 0xFFFFFF);
        int strays = 0;
        for (int x = 1; x < c.placedWidth; ++x) {
            uint32_t was = drawn.at(x - 1, 0), is = drawn.at(x, 0);
            // Across the row, red only falls and green only rises.
            strays += (is >> 16) > (was >> 16) || ((is >> 8) & 0xFF) < ((was >> 8) & 0xFF);
            for (int y = 1; y < c.placedHeight; ++y)
                strays += drawn.at(x, y) != is;
        }
        EXPECT_EQ(strays, 0);
    }
}

}  // namespace
