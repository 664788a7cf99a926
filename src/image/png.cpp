#include "image/png.h"

#include <png.h>

#include <algorithm>
#include <bit>

namespace image {

Picture enlarged(const Picture& picture, int scale)
{
    Picture big{picture.width * scale, picture.height * scale, {}};
    big.pixels.reserve(size_t(big.width) * size_t(big.height));
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.pixels.push_back(picture.pixels[size_t(y / scale) * size_t(picture.width) + size_t(x / scale)]);
    return big;
}

namespace {

// 0xAARRGGBB in memory is B, G, R, A on a little-endian machine and A, R, G,
// B on a big-endian one; libpng is told which.
constexpr png_uint_32 NativeArgb = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

png_image header(int width, int height, png_uint_32 format)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = format;
    return png;
}

}  // namespace

void writePng(std::FILE* out, const Picture& picture)
{
    bool opaque = std::all_of(picture.pixels.begin(), picture.pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
    png_image png = header(picture.width, picture.height, opaque ? PNG_FORMAT_RGB : NativeArgb);
    int ok;
    if (opaque) {
        std::vector<png_byte> rgb;
        rgb.reserve(picture.pixels.size() * 3);
        for (uint32_t p : picture.pixels)
            rgb.insert(rgb.end(), {png_byte(p >> 16), png_byte(p >> 8), png_byte(p)});
        ok = png_image_write_to_stdio(&png, out, 0, rgb.data(), 0, nullptr);
    } else {
        ok = png_image_write_to_stdio(&png, out, 0, picture.pixels.data(), 0, nullptr);
    }
    if (!ok)
        throw PngError(png.message);
}

Picture readPng(const std::string& path)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw PngError(png.message);
    png.format = NativeArgb;
    Picture picture{int(png.width), int(png.height), std::vector<uint32_t>(size_t(png.width) * png.height)};
    if (!png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        throw PngError(png.message);
    }
    return picture;
}

}  // namespace image
