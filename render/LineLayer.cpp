#include "render/LineLayer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

bool LineLayer::Init(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    tilesPerRow_ = (size_t(width) + 15) / 16;
    try {
        pixels_.assign(tilesPerRow_ * ((size_t(height) + 15) / 16) * 256, 0);
        rowOffset_.resize(size_t(height));
        columnOffset_.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < height; ++y) rowOffset_[size_t(y)] = uint32_t(size_t(y >> 4) * tilesPerRow_ * 256 + size_t(y & 15) * 16);
    for (int x = 0; x < width; ++x) columnOffset_[size_t(x)] = uint32_t(size_t(x >> 4) * 256 + size_t(x & 15));
    width_ = width;
    height_ = height;
    bottom_ = height;
    top_ = -1;
    left_ = width;
    right_ = -1;
    return true;
}

namespace {
uint32_t Unorm(float c) {
    if (!(c > 0)) return 0;
    if (c >= 1) return 255;
    return uint32_t(c * 255.0f + 0.5f);
}
}  // namespace

void LineLayer::SetColor(float r, float g, float b) {
    const uint8_t bytes[4] = {uint8_t(Unorm(r)), uint8_t(Unorm(g)), uint8_t(Unorm(b)), 255};
    uint32_t c;
    std::memcpy(&c, bytes, 4);
    if (c != color_) {
        color_ = c;
        colorIndex_ = -1;
    }
}

uint8_t LineLayer::ColorIndex() {
    if (colorIndex_ < 0) {
        for (int k = 1; k < tableSize_; ++k)
            if (table_[k] == color_) colorIndex_ = k;
        if (colorIndex_ < 0) {
            if (tableSize_ == 256) FlushToGl();  // the table is full: empty the layer
            table_[tableSize_] = color_;
            colorIndex_ = tableSize_++;
        }
    }
    return uint8_t(colorIndex_);
}

void LineLayer::Point(double x, double y) {
    if (!(x >= 0 && y >= 0 && x < width_ && y < height_)) return;
    const int i = int(x), j = int(y);
    pixels_[Offset(i, j)] = ColorIndex();
    Touch(i, i, j, j);
}

void LineLayer::Segment(double x0, double y0, double x1, double y1) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    const double dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    // Walk the centre lines of the major axis that the segment crosses, the
    // start included and the end left open; only those inside the image.
    const double a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;
    const double b0 = xMajor ? y0 : x0;
    const double d = a1 - a0;
    if (d == 0) return;
    const double slope = (xMajor ? dy : dx) / d;
    const int limitA = xMajor ? width_ : height_, limitB = xMajor ? height_ : width_;
    double first, last;  // range of centre indices i (centre at i + 0.5)
    if (d > 0) {
        first = std::ceil(a0 - 0.5);
        last = std::ceil(a1 - 0.5) - 1;
    } else {
        first = std::floor(a1 - 0.5) + 1;
        last = std::floor(a0 - 0.5);
    }
    first = std::max(first, 0.0);
    last = std::min(last, double(limitA - 1));
    // Keep the minor coordinate inside the image as well: b(i) is monotonic in i.
    if (slope != 0) {
        const double lo = (0 - b0) / slope + a0 - 0.5, hi = (limitB - b0) / slope + a0 - 0.5;
        const double from = std::min(lo, hi), to = std::max(lo, hi);
        first = std::max(first, std::floor(from) - 1);
        last = std::min(last, std::ceil(to) + 1);
    } else if (!(b0 >= 0 && b0 < limitB)) {
        return;
    }
    if (first > last) return;

    uint8_t* const base = pixels_.data();
    const uint8_t color = ColorIndex();
    const int i0 = int(first), i1 = int(last);
    // The minor coordinate in 32.32 fixed point, stepped along the major axis.
    const double scale = 4294967296.0;
    int64_t fb = int64_t(std::floor((b0 + (i0 + 0.5 - a0) * slope) * scale));
    const int64_t step = int64_t(std::llround(slope * scale));
    const int jFirst = int(fb >> 32);
    if (xMajor) {
        int jLast = jFirst;
        for (int i = i0; i <= i1; ++i, fb += step) {
            const int j = int(fb >> 32);
            if (unsigned(j) < unsigned(limitB)) base[Offset(i, j)] = color;
            jLast = j;
        }
        const int lo = std::max(0, std::min(jFirst, jLast)), hi = std::min(limitB - 1, std::max(jFirst, jLast));
        if (lo <= hi) Touch(i0, i1, lo, hi);
    } else {
        int jLast = jFirst;
        for (int i = i0; i <= i1; ++i, fb += step) {
            const int j = int(fb >> 32);
            if (unsigned(j) < unsigned(limitB)) base[Offset(j, i)] = color;
            jLast = j;
        }
        const int lo = std::max(0, std::min(jFirst, jLast)), hi = std::min(limitB - 1, std::max(jFirst, jLast));
        if (lo <= hi) Touch(lo, hi, i0, i1);
    }
}

void LineLayer::FlushToGl() {
    if (!Dirty()) return;
    const int rows = top_ - bottom_ + 1, columns = right_ - left_ + 1;
    const size_t area = size_t(rows) * size_t(columns);
    uploaded_ += double(area);
    if (expanded_.size() < area) {
        try {
            expanded_.resize(area);
        } catch (const std::bad_alloc&) {
            expanded_.clear();
        }
    }
    const bool upload = expanded_.size() >= area;
    for (int y = bottom_; upload && y <= top_; ++y) {
        uint32_t* out = expanded_.data() + size_t(y - bottom_) * size_t(columns);
        for (int x = left_; x <= right_; ++x) {
            const uint8_t v = pixels_[Offset(x, y)];
            out[x - left_] = v ? table_[v] : 0u;
        }
    }

    if (upload) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glRasterPos2d(2.0 * left_ / width_ - 1.0, 2.0 * bottom_ / height_ - 1.0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
        glDrawPixels(columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, expanded_.data());
        glDisable(GL_ALPHA_TEST);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }

    // Empty the tiles that were drawn in.
    for (size_t ty = size_t(bottom_ >> 4); ty <= size_t(top_ >> 4); ++ty) {
        uint8_t* row = pixels_.data() + ty * tilesPerRow_ * 256;
        std::memset(row + size_t(left_ >> 4) * 256, 0, (size_t(right_ >> 4) - size_t(left_ >> 4) + 1) * 256);
    }
    bottom_ = height_;
    top_ = -1;
    left_ = width_;
    right_ = -1;
    tableSize_ = 1;
    colorIndex_ = -1;
}
