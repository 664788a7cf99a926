/*
 * Writes pictures of 32-bit pixels as PNG streams and reads them back. A write first tries the
 * palette form, which gathers the colours, packs their indices into rows and uses libpng's full
 * interface; a picture that does not fit goes through the simplified interface instead, as RGB or
 * with alpha. The palette attempt decides before it writes a byte, so the second way starts on an
 * untouched stream. What libpng reports as failed, in writing or reading, ends as a PngError.
 */
#include "image/png.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <string>

namespace image {

Picture enlarged(const Picture& picture, int scale)
{
    Picture big{picture.width * scale, picture.height * scale, {}};
    big.pixels.reserve(size_t(big.width) * size_t(big.height));
    // Dividing by scale maps each target pixel back to its source: at scale 3, columns 0 to 2 read
    // source column 0 and columns 3 to 5 read column 1.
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
    // The braces zero the whole structure, so libpng finds no leftover pointer in it.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = format;
    return png;
}

// Rows of palette indices through libpng's full interface, which the
// simplified one lacks: the bit depth and the filter are ours to choose.
void writeIndexed(std::FILE* out, const int width, const int height, const int depth,
                  const std::vector<png_color>& palette, const std::vector<png_bytep>& rows)
{
    std::string failure;
    auto onError = [](png_structp png, png_const_charp message) {
        *static_cast<std::string*>(png_get_error_ptr(png)) = message;
        // The handler must not return to libpng after an error, so it jumps to the setjmp below.
        png_longjmp(png, 1);
    };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw PngError("out of memory");
    }
    // An error in the calls below lands here, its message already in failure. png and info keep
    // their values because neither changes after setjmp, and no object with a destructor may be
    // made between here and the last call, as the jump would skip it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw PngError(failure);
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // libpng keeps the pointer and does not copy the rows, so they must live until png_write_png
    // returns.
    png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
}

// An opaque picture of at most 256 colours as a palette PNG, 4 bits a pixel
// for 16 colours or fewer (the text screen's), else 8, without row filters,
// which do not pay on palette indices; false when it has more colours or a
// pixel that is not opaque.
bool writePalettePng(std::FILE* out, const Picture& picture)
{
    std::vector<uint32_t> colours;
    std::vector<png_byte> index(picture.pixels.size());
    // In locals, as the index's bytes could otherwise be the vector's own.
    const uint32_t* pixels = picture.pixels.data();
    png_byte* indices = index.data();
    const size_t count = picture.pixels.size();
    uint32_t last = 0;
    png_byte lastIndex = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        // A run of equal pixels is looked up once. The first pixel needs its own test: a
        // transparent black one, 0x00000000, equals the initial last and would otherwise pass
        // without the opacity check.
        if (i == 0 || p != last) {
            if (p >> 24 != 0xFF)
                return false;
            auto found = std::find(colours.begin(), colours.end(), p);
            if (found == colours.end()) {
                // A 257th colour has no index in a byte; nothing has gone to out yet, so the
                // caller can still choose another form.
                if (colours.size() == 256)
                    return false;
                found = colours.insert(colours.end(), p);
            }
            last = p;
            lastIndex = png_byte(found - colours.begin());
        }
        indices[i] = lastIndex;
    }
    int depth = colours.size() <= 16 ? 4 : 8;
    // Two pixels share a byte, an odd last one taking a byte of its own: a width of 5 needs 3
    // bytes.
    size_t rowBytes = depth == 4 ? (size_t(picture.width) + 1) / 2 : size_t(picture.width);
    std::vector<png_byte> rows(rowBytes * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const png_byte* from = &index[size_t(y) * size_t(picture.width)];
        png_byte* to = &rows[size_t(y) * rowBytes];
        if (depth == 8) {
            std::copy(from, from + picture.width, to);
        } else {
            // The left pixel goes into the high half of the byte: indices 3 and 10 become 0x3A.
            for (int x = 0; x + 1 < picture.width; x += 2)
                to[x / 2] = png_byte(from[x] << 4 | from[x + 1]);
            if (picture.width % 2)
                to[picture.width / 2] = png_byte(from[picture.width - 1] << 4);
        }
    }
    std::vector<png_color> palette;
    // Palette order is the order of first appearance, which the indices count in.
    for (uint32_t c : colours)
        palette.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});

    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < picture.height; ++y)
        rowPointers.push_back(&rows[size_t(y) * rowBytes]);
    writeIndexed(out, picture.width, picture.height, depth, palette, rowPointers);
    return true;
}

}  // namespace

void writePng(std::FILE* out, const Picture& picture)
{
    if (!picture.pixels.empty() && writePalettePng(out, picture))
        return;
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
    // Set between the two calls: the first has read the file's own format, the second converts to
    // this one.
    png.format = NativeArgb;
    Picture picture{int(png.width), int(png.height), std::vector<uint32_t>(size_t(png.width) * png.height)};
    if (!png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        throw PngError(png.message);
    }
    return picture;
}

}  // namespace image
