// Helpers of the text pixel tests: drawings read from small files, rendered
// off screen, and the ink in the place of each glyph.
#pragma once

#include "drawing/DrawingDatabase.h"
#include "render/Bitmap.h"
#include "view/Renderer.h"

#include <memory>
#include <vector>

namespace textink {

inline bool Ink(const Bitmap& bmp, int x, int y) {
    const uint8_t* p = bmp.PixelFromTop(x, y);
    return p[0] < 160 || p[1] < 160 || p[2] < 160;  // on white
}

struct InkBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    long pixels = 0;
    bool Empty() const { return maxX < 0; }
};

inline InkBox InkIn(const Bitmap& bmp, int x0, int y0, int x1, int y1) {
    InkBox b;
    for (int y = std::max(0, y0); y < std::min(bmp.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(bmp.width, x1); ++x)
            if (Ink(bmp, x, y)) {
                ++b.pixels;
                b.minX = std::min(b.minX, x);
                b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y);
                b.maxY = std::max(b.maxY, y);
            }
    return b;
}

inline InkBox InkOf(const Bitmap& bmp) { return InkIn(bmp, 0, 0, bmp.width, bmp.height); }

// The ink of the image cut into `n` equal columns over the ink's width:
// for a text of n characters of about equal advance, one per glyph.
inline std::vector<InkBox> InkColumns(const Bitmap& bmp, int n) {
    const InkBox all = InkOf(bmp);
    std::vector<InkBox> cols;
    if (all.Empty() || n <= 0) return cols;
    const double w = double(all.maxX + 1 - all.minX) / n;
    for (int i = 0; i < n; ++i)
        cols.push_back(InkIn(bmp, all.minX + int(i * w + 0.25 * w), all.minY, all.minX + int(i * w + 0.75 * w),
                             all.maxY + 1));
    return cols;
}

}  // namespace textink
