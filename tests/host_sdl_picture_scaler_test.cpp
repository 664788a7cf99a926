// The window's picture redrawn where it changed is, pixel for pixel, the
// picture scaled whole: at whole multiples, at fractions SDL steps through
// exactly and at ones it does not, enlarging and shrinking, with changes at
// the edges, the corners and inside.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/host/sdl/picture_scaler.h"

namespace {

using host::sdl::PictureScaler;

// One scaling job: the size of the source image and the size it takes up in the window.
struct ScaleCase {
    int width, height;  // the plane
    int placedWidth, placedHeight;
};

const ScaleCase scaleCases[] = {
    {640, 480, 1280, 960},   // whole multiple
    {640, 480, 1920, 1440},  // a whole multiple SDL does not step exactly
    {720, 400, 1280, 960},   // exact across, inexact down
    {640, 480, 1024, 768},   // exact both ways
    {720, 400, 1024, 768},  {720, 400, 1440, 1080}, {640, 480, 1000, 750}, {640, 480, 600, 450}, {720, 400, 2560, 1920},
};

// Right and bottom are exclusive, so the first rectangle is a single pixel. All of them fit both
// the 640x480 and the 720x400 plane; {631, 384, 640, 400} touches the right edge of the first and
// the bottom edge of the second.
const video::PixelRect damages[] = {
    {0, 0, 1, 1},         {17, 33, 26, 49},   {100, 100, 101, 300}, {0, 0, 640, 16},
    {631, 384, 640, 400}, {300, 5, 380, 400}, {10, 10, 630, 390},
};

// Owns a 32-bit SDL surface and frees it at the end of its scope. The uniform starting colour
// makes untouched pixels equal on any two surfaces, so whole surfaces can be compared, borders
// included.
struct Surface {
    SDL_Surface* s;
    Surface(int w, int h) : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888))
    {
        SDL_FillRect(s, nullptr, 0x123456);
    }
    ~Surface() { SDL_FreeSurface(s); }
    // The pitch is in bytes, so it is divided by 4 to step in pixels. The mask drops the top byte,
    // which carries no colour in this format.
    uint32_t at(int x, int y) const { return static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x] & 0xFFFFFF; }
};

void fill(std::vector<uint32_t>& image, int width, const video::PixelRect& part, std::mt19937& random)
{
    // Writes opaque random colours to the given part only. Neighbouring pixels almost surely
    // differ, so a scaler that picks the wrong source pixel shows up.
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            image[size_t(y) * width + x] = 0xFF000000 | (random() & 0xFFFFFF);
}

TEST(PictureScaler, RedrawingTheChangedPartGivesThePictureScaledWhole)
{
    // The fixed seed gives the same images on every run, so a failure can be repeated.
    std::mt19937 random(12);
    for (const ScaleCase& c : scaleCases)
        for (const video::PixelRect& d : damages) {
            SCOPED_TRACE(testing::Message()
                         << c.width << "x" << c.height << " to " << c.placedWidth << "x" << c.placedHeight
                         << ", change " << d.left << "," << d.top << "-" << d.right << "," << d.bottom);
            video::PixelRect whole{0, 0, c.width, c.height};
            video::PixelRect part{d.left, d.top, std::min(d.right, c.width), std::min(d.bottom, c.height)};
            std::vector<uint32_t> image(size_t(c.width) * c.height);
            fill(image, c.width, whole, random);
            // The picture sits at (5, 3) on a surface 9 wider and 4 higher, which leaves borders
            // of 5 and 4 pixels at the sides, 3 above and 1 below. Drawing beyond the picture is
            // thus caught as well.
            SDL_Rect picture{5, 3, c.placedWidth, c.placedHeight};
            Surface kept(c.placedWidth + 9, c.placedHeight + 4), fresh(c.placedWidth + 9, c.placedHeight + 4),
                before(c.placedWidth + 9, c.placedHeight + 4);
            // The first scaler draws the whole picture and then the changed part, so anything it
            // keeps between calls is put to use. The second draws just once and supplies the
            // reference.
            PictureScaler updating, redrawing;
            updating.draw(image.data(), c.width, c.height, whole, kept.s, picture);
            // A second copy of the picture before the change, to tell later which pixels the
            // partial draw touched.
            updating.draw(image.data(), c.width, c.height, whole, before.s, picture);

            fill(image, c.width, part, random);
            // The returned rectangle is in surface coordinates, with the picture's offset
            // included, as the loop below compares it directly with x and y.
            SDL_Rect changed = updating.draw(image.data(), c.width, c.height, part, kept.s, picture);
            redrawing.draw(image.data(), c.width, c.height, whole, fresh.s, picture);
            int mismatches = 0, outside = 0;
            for (int y = 0; y < kept.s->h; ++y)
                for (int x = 0; x < kept.s->w; ++x) {
                    mismatches += kept.at(x, y) != fresh.at(x, y);
                    bool inside = x >= changed.x && x < changed.x + changed.w && y >= changed.y &&
                                  y < changed.y + changed.h;
                    // A pixel may change only inside the reported rectangle, since a caller that
                    // refreshes just that area would miss it elsewhere. Counting first gives one
                    // failure per case instead of one per pixel.
                    outside += !inside && kept.at(x, y) != before.at(x, y);
                }
            EXPECT_EQ(mismatches, 0);
            EXPECT_EQ(outside, 0) << "pixels changed outside the reported rectangle";
        }
}

TEST(PictureScaler, WholeMultiplesAreSdlsNearestNeighbour)
{
    std::mt19937 random(7);
    // Factor 3 is not among them: as noted at scaleCases, SDL does not step that multiple exactly.
    for (int factor : {1, 2, 4}) {
        std::vector<uint32_t> image(640 * 480);
        fill(image, 640, {0, 0, 640, 480}, random);
        SDL_Rect picture{2, 1, 640 * factor, 480 * factor};
        Surface drawn(picture.w + 4, picture.h + 2), sdl(picture.w + 4, picture.h + 2);
        PictureScaler().draw(image.data(), 640, 480, {0, 0, 640, 480}, drawn.s, picture);
        // The surface borrows the image's memory, so the vector must outlive it, and freeing the
        // surface leaves the pixels alone. The format has alpha, which SDL blends by default;
        // fill's 0xFF alpha makes that blend a plain copy.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(image.data(), 640, 480, 32, 640 * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888);
        SDL_BlitScaled(source, nullptr, sdl.s, &picture);
        SDL_FreeSurface(source);
        int mismatches = 0;
        for (int y = 0; y < drawn.s->h; ++y)
            for (int x = 0; x < drawn.s->w; ++x)
                mismatches += drawn.at(x, y) != sdl.at(x, y);
        EXPECT_EQ(mismatches, 0) << "at " << factor << "x";
    }
}

}  // namespace
