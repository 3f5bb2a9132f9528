// The image a render produces: bottom-up rows of 24-bit BGR pixels, each row
// padded to a multiple of 4 bytes, no colour table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Bitmap {
    int width = 0;
    int height = 0;
    int planes = 1;
    int bitsPerPixel = 24;
    std::vector<uint8_t> bits;

    static size_t Stride(int width, int bitsPerPixel) {
        return ((size_t(bitsPerPixel) * size_t(width) + 31) / 32) * 4;
    }
    size_t Stride() const { return Stride(width, bitsPerPixel); }

    // Blue, green, red of the pixel at column x of row y counted from the top.
    const uint8_t* PixelFromTop(int x, int y) const {
        return bits.data() + size_t(height - 1 - y) * Stride() + size_t(x) * 3;
    }
};
