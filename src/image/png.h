// Pictures as PNG files, through libpng's simplified interface: the icon's
// sizes, the note pages of `mus png` and the README's screenshots are written
// here, and read back here by the tests that compare them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace image {

// width x height pixels of 0xAARRGGBB, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const Picture&) const = default;
};

// What libpng could not do, in its own words.
struct PngError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every pixel as a square of scale x scale pixels (scale from 1).
Picture enlarged(const Picture& picture, int scale);

// The picture as a PNG file on `out`: a palette of 4 or 8 bits a pixel when
// every pixel is opaque and there are at most 256 colours, RGB when there are
// more, RGBA when a pixel is not opaque. Throws PngError.
void writePng(std::FILE* out, const Picture& picture);

// A PNG file's pixels; throws PngError.
Picture readPng(const std::string& path);

}  // namespace image
