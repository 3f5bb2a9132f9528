// PNG files deflated in strips of rows side by side: each strip is a deflate
// stream of its own, ended on a byte boundary, and the strips follow one
// another in one zlib stream, each written as an IDAT chunk as soon as it and
// those above it are done. Every row takes the Up filter and deflate level 1:
// on line drawings over a plain background that measured smallest (a quarter
// below no filter, a little below choosing per row) at the same speed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct PngStripsImage {
    int width = 0, height = 0;
    bool alpha = false;   // RGBA, else RGB
    double dpi = 0;       // written as pHYs when above 0
    // Fills row y (0 the top) with its RGB or RGBA bytes; called from the
    // encoding threads, each row once.
    std::function<void(int y, uint8_t* row)> row;
};

// `threads` 0: one per core. False with a reason in `error`.
bool WritePngStrips(std::FILE* out, const PngStripsImage& image, unsigned threads, std::string& error);
