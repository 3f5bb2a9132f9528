#include "render/LineLayer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

bool LineLayer::Init(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const size_t columns = (size_t(width) + kTileSide - 1) / kTileSide, rows = (size_t(height) + kTileSide - 1) / kTileSide;
    const size_t tiles = columns * rows;
    if (tiles > size_t(UINT32_MAX) / kTilePixels) return false;  // offsets are 32 bits
    pixels_.reset(static_cast<uint32_t*>(std::calloc(tiles * kTilePixels, sizeof(uint32_t))));
    if (!pixels_) return false;
    try {
        boxes_.assign(tiles, Box());
        rowOffset_.resize(size_t(height));
        columnOffset_.resize(size_t(width));
    } catch (const std::bad_alloc&) {
        pixels_.reset();
        return false;
    }
    // The two tables split the tiled offset into a row part and a column part that Offset just
    // adds. In an image 100 wide (2 tiles per row), pixel (70, 3) gets 3 * 64 = 192 from its row
    // and 4096 + 6 = 4102 from its column, together 4294.
    for (int y = 0; y < height; ++y)
        rowOffset_[size_t(y)] = uint32_t(size_t(y / kTileSide) * columns * kTilePixels + size_t(y % kTileSide) * kTileSide);
    for (int x = 0; x < width; ++x)
        columnOffset_[size_t(x)] = uint32_t(size_t(x / kTileSide) * kTilePixels + size_t(x % kTileSide));
    // The size is stored only once all memory is held. After a failed first Init it is still 0 x
    // 0, and the bounds checks of the drawing methods reject every pixel.
    width_ = width;
    height_ = height;
    tilesPerRow_ = int(columns);
    tileRows_ = int(rows);
    return true;
}

namespace {
// The negated test sends NaN to 0 as well as negative values; 0.5 becomes int(127.5 + 0.5) = 128.
uint32_t Unorm(float c) {
    if (!(c > 0)) return 0;
    if (c >= 1) return 255;
    return uint32_t(c * 255.0f + 0.5f);
}
}  // namespace

// Copying bytes keeps R, G, B, A in memory order on any byte order, as the upload and MergeInto
// read them. Alpha 255 is what marks a pixel as drawn.
void LineLayer::SetColor(float r, float g, float b) {
    const uint8_t bytes[4] = {uint8_t(Unorm(r)), uint8_t(Unorm(g)), uint8_t(Unorm(b)), 255};
    std::memcpy(&color_, bytes, 4);
}

// Both offsets must lie in the same tile: the tile index is taken from a alone, and b only adds
// its position within the tile.
void LineLayer::Touch(size_t a, size_t b) {
    const size_t t = a / kTilePixels;
    const unsigned la = unsigned(a % kTilePixels), lb = unsigned(b % kTilePixels);
    const uint8_t ax = uint8_t(la % kTileSide), ay = uint8_t(la / kTileSide);
    const uint8_t bx = uint8_t(lb % kTileSide), by = uint8_t(lb / kTileSide);
    Box& box = boxes_[t];
    if (box.Empty()) {
        ++dirtyTiles_;
        const int tx = int(t % size_t(tilesPerRow_)), ty = int(t / size_t(tilesPerRow_));
        // The first dirty tile replaces the range instead of widening it, since the empty range
        // 0..-1 would otherwise pull tile 0 in.
        if (dirtyTiles_ == 1) {
            left_ = right_ = tx;
            bottom_ = top_ = ty;
        } else {
            left_ = std::min(left_, tx);
            right_ = std::max(right_, tx);
            bottom_ = std::min(bottom_, ty);
            top_ = std::max(top_, ty);
        }
    }
    box.x0 = std::min({box.x0, ax, bx});
    box.x1 = std::max({box.x1, ax, bx});
    box.y0 = std::min({box.y0, ay, by});
    box.y1 = std::max({box.y1, ay, by});
}

// Written as a negation so that NaN is rejected too. Past this test both coordinates are at least
// 0, so the casts round down to the pixel.
void LineLayer::Point(double x, double y) {
    if (!(x >= 0 && y >= 0 && x < width_ && y < height_)) return;
    const size_t off = Offset(int(x), int(y));
    pixels_.get()[off] = color_;
    Touch(off, off);
}

namespace {

// Calls visit(i, j) for every pixel in columns x0..x1 and rows y0..y1 whose
// centre the triangle covers, as OpenGL fills polygons: corners snapped to
// 1/256 pixel, a centre on an edge belonging to the triangle on the edge's
// left or bottom side only, nothing for a triangle of no area.
template <typename Visit>
void CoveredPixels(const double v[6], int x0, int y0, int x1, int y1, Visit visit) {
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e7) return;
    // Fixed point, 8 bits below the pixel.
    int64_t p[6];
    for (int i = 0; i < 6; ++i) p[i] = int64_t(std::llround(v[i] * 256.0));
    int64_t area = (p[2] - p[0]) * (p[5] - p[1]) - (p[3] - p[1]) * (p[4] - p[0]);
    if (area == 0) return;
    if (area < 0) {  // counterclockwise from here on
        std::swap(p[2], p[4]);
        std::swap(p[3], p[5]);
    }
    const int64_t minX = std::min({p[0], p[2], p[4]}), maxX = std::max({p[0], p[2], p[4]});
    const int64_t minY = std::min({p[1], p[3], p[5]}), maxY = std::max({p[1], p[3], p[5]});
    // Pixel centres sit at (i + 0.5, j + 0.5): 128 in the fixed point.
    x0 = int(std::max<int64_t>(x0, (minX - 128 + 255) >> 8));
    x1 = int(std::min<int64_t>(x1, (maxX - 128) >> 8));
    y0 = int(std::max<int64_t>(y0, (minY - 128 + 255) >> 8));
    y1 = int(std::min<int64_t>(y1, (maxY - 128) >> 8));
    if (x0 > x1 || y0 > y1) return;
    struct Edge {
        int64_t a, b, c;  // a x + b y + c >= 0 inside (counterclockwise)
        bool inclusive;   // a centre on the edge belongs to this triangle
    } edges[3];
    for (int e = 0; e < 3; ++e) {
        const int64_t sx = p[2 * e], sy = p[2 * e + 1], tx = p[(2 * e + 2) % 6], ty = p[(2 * e + 3) % 6];
        Edge& E = edges[e];
        E.a = -(ty - sy);
        E.b = tx - sx;
        E.c = -(E.a * sx + E.b * sy);
        // Left edges (going down) and bottom edges (horizontal, going right)
        // own their centres: the driver's rule for a drawable stored top row
        // first, seen with the origin at the bottom left.
        E.inclusive = (ty < sy) || (ty == sy && tx > sx);
    }
    for (int j = y0; j <= y1; ++j) {
        const int64_t y = int64_t(j) * 256 + 128;
        for (int i = x0; i <= x1; ++i) {
            const int64_t x = int64_t(i) * 256 + 128;
            bool inside = true;
            for (const Edge& E : edges) {
                const int64_t w = E.a * x + E.b * y + E.c;
                if (w < 0 || (w == 0 && !E.inclusive)) {
                    inside = false;
                    break;
                }
            }
            if (inside) visit(i, j);
        }
    }
}

}  // namespace

void LineLayer::Triangle(double ax, double ay, double bx, double by, double cx, double cy) {
    const double v[6] = {ax, ay, bx, by, cx, cy};
    CoveredPixels(v, 0, 0, width_ - 1, height_ - 1, [&](int i, int j) {
        const size_t off = Offset(i, j);
        pixels_.get()[off] = color_;
        Touch(off, off);
    });
}

// The window point OpenGL places a vertex at: the canvas hands it the
// image point in the unit square, in single precision, and the viewport
// takes it back to pixels.
double LineLayer::Placed(double v, int side) {
    const float half = float(side) * 0.5f;
    const float unit = float(v * (2.0 / side) - 1.0);
    return double(unit * half + half);
}

bool LineLayer::FillEvenOdd(const ImagePoint* points, const size_t* ends, size_t count) {
    if (count == 0 || ends[count - 1] == 0) return true;
    const size_t n = ends[count - 1];
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (size_t k = 0; k < n; ++k) {
        if (!std::isfinite(points[k].x) || !std::isfinite(points[k].y)) return false;
        minX = std::min(minX, points[k].x);
        maxX = std::max(maxX, points[k].x);
        minY = std::min(minY, points[k].y);
        maxY = std::max(maxY, points[k].y);
    }
    // The pixels whose centres the box may hold (a pixel more each way for
    // the placing), within the image.
    const int x0 = int(std::max(0.0, std::floor(minX) - 1)), x1 = int(std::min(width_ - 1.0, std::ceil(maxX) + 1));
    const int y0 = int(std::max(0.0, std::floor(minY) - 1)), y1 = int(std::min(height_ - 1.0, std::ceil(maxY) + 1));
    if (x0 > x1 || y0 > y1) return true;
    const size_t w = size_t(x1 - x0 + 1), h = size_t(y1 - y0 + 1);
    if (w * h > kMaxFillPixels || n * w * h > kMaxFillWork) return false;
    // The parity of the fan triangles over each pixel, as the stencil's
    // invert counts it: odd is inside.
    parity_.assign(w * h, 0);
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t to = ends[i];
        if (to >= from + 3) {
            const double ox = Placed(points[from].x, width_), oy = Placed(points[from].y, height_);
            for (size_t k = from + 1; k + 1 < to; ++k) {
                const double v[6] = {ox, oy, Placed(points[k].x, width_), Placed(points[k].y, height_),
                                     Placed(points[k + 1].x, width_), Placed(points[k + 1].y, height_)};
                CoveredPixels(v, x0, y0, x1, y1,
                              [&](int px, int py) { parity_[size_t(py - y0) * w + size_t(px - x0)] ^= 1; });
            }
        }
        from = to;
    }
    for (size_t j = 0; j < h; ++j)
        for (size_t i = 0; i < w; ++i) {
            if (!parity_[j * w + i]) continue;
            const size_t off = Offset(x0 + int(i), y0 + int(j));
            pixels_.get()[off] = color_;
            Touch(off, off);
        }
    return true;
}

void LineLayer::Segment(double x0, double y0, double x1, double y1) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    const double dx = x1 - x0, dy = y1 - y0;
    // At 45 degrees x is the major axis. The slope along the major axis is thus never steeper than
    // 1, and each step sets one pixel without leaving gaps.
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
    // Going from 0.5 to 3.5 gives centres 0..2, and going back from 3.5 to 0.5 gives 1..3: in both
    // directions the start's centre is included and the end's is left to the next segment.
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
        // The indices at which the minor coordinate reaches 0 and limitB. The walk is cut to them
        // with a margin for rounding, which also keeps the minor coordinate near the image, so
        // that it fits the 32 integer bits of the fixed point below.
        const double lo = (0 - b0) / slope + a0 - 0.5, hi = (limitB - b0) / slope + a0 - 0.5;
        const double from = std::min(lo, hi), to = std::max(lo, hi);
        first = std::max(first, std::floor(from) - 1);
        last = std::min(last, std::ceil(to) + 1);
    } else if (!(b0 >= 0 && b0 < limitB)) {
        return;
    }
    if (first > last) return;

    uint32_t* const base = pixels_.get();
    const uint32_t color = color_;
    const int i0 = int(first), i1 = int(last);
    // The minor coordinate in 32.32 fixed point, stepped along the major axis.
    const double scale = 4294967296.0;
    // With b0 = 10.25 at the first centre and slope 0.5 the walk passes 10.25, 10.75 and 11.25,
    // and the shift by 32 gives 10, 10 and 11.
    int64_t fb = int64_t(std::floor((b0 + (i0 + 0.5 - a0) * slope) * scale));
    const int64_t step = int64_t(std::llround(slope * scale));
    // Both coordinates move monotonically along the walk, so the pixels it
    // leaves in one tile are spanned by the first and the last of them.
    const size_t none = SIZE_MAX;
    size_t runFirst = none, runLast = none;
    for (int i = i0; i <= i1; ++i, fb += step) {
        const int j = int(fb >> 32);
        // The margin can leave a step or two outside. As unsigned, a negative j is huge, so one
        // comparison covers both sides.
        if (unsigned(j) >= unsigned(limitB)) continue;
        const size_t off = xMajor ? Offset(i, j) : Offset(j, i);
        base[off] = color;
        if (runFirst == none) {
            runFirst = off;
        } else if (off / kTilePixels != runLast / kTilePixels) {
            Touch(runFirst, runLast);
            runFirst = off;
        }
        runLast = off;
    }
    // The loop reports a run only when the next tile begins, so the last one is still open here.
    if (runFirst != none) Touch(runFirst, runLast);
}

void LineLayer::FlushToGl(int x0, int y0, int x1, int y1) {
    if (!Dirty()) return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_ - 1);
    y1 = std::min(y1, height_ - 1);
    if (x0 > x1 || y0 > y1) return;
    // Only tiles that are both under the rectangle and in the dirty range are visited.
    const int tx0 = std::max(x0 / kTileSide, left_), tx1 = std::min(x1 / kTileSide, right_);
    const int ty0 = std::max(y0 / kTileSide, bottom_), ty1 = std::min(y1 / kTileSide, top_);
    bool started = false;
    for (int ty = ty0; ty <= ty1; ++ty) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            const size_t t = size_t(ty) * size_t(tilesPerRow_) + size_t(tx);
            Box& box = boxes_[t];
            if (box.Empty()) continue;
            // The part of the tile's box inside the rectangle, in tile coordinates.
            const int ox = tx * kTileSide, oy = ty * kTileSide;
            const int bx0 = std::max(int(box.x0), x0 - ox), bx1 = std::min(int(box.x1), x1 - ox);
            const int by0 = std::max(int(box.y0), y0 - oy), by1 = std::min(int(box.y1), y1 - oy);
            if (bx0 > bx1 || by0 > by1) continue;
            // OpenGL state is changed only when the first piece to upload turns up; a call that
            // finds none leaves the state alone.
            if (!started) {
                started = true;
                glMatrixMode(GL_PROJECTION);
                glPushMatrix();
                glLoadIdentity();
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadIdentity();
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                // A piece is read straight out of its tile, so OpenGL must step 64 pixels from row
                // to row however narrow the piece is.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, kTileSide);
                // The box also spans pixels that were never drawn. Their alpha is 0, and the test
                // drops them so that the OpenGL image under them stays.
                glEnable(GL_ALPHA_TEST);
                glAlphaFunc(GL_GREATER, 0.5f);
            }
            uint32_t* const tile = pixels_.get() + t * kTilePixels;
            const int columns = bx1 - bx0 + 1, rows = by1 - by0 + 1;
            // With identity matrices this is the position in the range -1..1, which needs a
            // viewport spanning the whole image: column 50 of 200 gives 2 * 50 / 200 - 1 = -0.5,
            // which the viewport maps back to 50.
            glRasterPos2d(2.0 * (ox + bx0) / width_ - 1.0, 2.0 * (oy + by0) / height_ - 1.0);
            glDrawPixels(columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, tile + by0 * kTileSide + bx0);
            uploaded_ += double(columns) * rows;
            sinceFinish_ += double(columns) * rows;
            // Without this, pixels already handed over would be drawn again, over newer OpenGL
            // drawing, as soon as the box covered them again.
            for (int y = by0; y <= by1; ++y) std::memset(tile + y * kTileSide + bx0, 0, size_t(columns) * 4);

            // What is left of the box: nothing, or the box less the full rows or columns taken.
            const bool allColumns = bx0 == box.x0 && bx1 == box.x1, allRows = by0 == box.y0 && by1 == box.y1;
            // A box of rows 10..40 whose rows up to 20 were taken at full width shrinks to 21..40.
            // When the piece was a corner or the middle, what is left is no rectangle; the box
            // then stays as it was, and the zeroed pixels in it fail the alpha test.
            if (allColumns && allRows) {
                box = Box();
                --dirtyTiles_;
            } else if (allColumns && by0 == box.y0) {
                box.y0 = uint8_t(by1 + 1);
            } else if (allColumns && by1 == box.y1) {
                box.y1 = uint8_t(by0 - 1);
            } else if (allRows && bx0 == box.x0) {
                box.x0 = uint8_t(bx1 + 1);
            } else if (allRows && bx1 == box.x1) {
                box.x1 = uint8_t(bx0 - 1);
            }
        }
    }
    // The modelview matrix is popped first because its mode is still current. The matrix mode is
    // modelview on return, whatever it was before.
    if (started) {
        glDisable(GL_ALPHA_TEST);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    if (dirtyTiles_ == 0) {
        bottom_ = left_ = 0;
        top_ = right_ = -1;
    }
    if (sinceFinish_ > kUploadPixelsPerFinish) {
        glFinish();
        sinceFinish_ = 0;
    }
}

// Row 0 is the bottom row in both images, so no flip is needed. Pixels with alpha 0 leave the BGR
// image as it is, and the others are stored with red and blue exchanged.
void LineLayer::MergeInto(uint8_t* bgr, size_t stride) {
    for (int ty = bottom_; ty <= top_; ++ty) {
        for (int tx = left_; tx <= right_; ++tx) {
            const size_t t = size_t(ty) * size_t(tilesPerRow_) + size_t(tx);
            Box& box = boxes_[t];
            if (box.Empty()) continue;
            uint32_t* const tile = pixels_.get() + t * kTilePixels;
            const int ox = tx * kTileSide, oy = ty * kTileSide;
            for (int y = box.y0; y <= box.y1; ++y) {
                uint32_t* row = tile + y * kTileSide;
                uint8_t* out = bgr + size_t(oy + y) * stride + size_t(ox) * 3;
                for (int x = box.x0; x <= box.x1; ++x) {
                    uint8_t c[4];
                    std::memcpy(c, row + x, 4);
                    if (c[3] == 0) continue;
                    out[size_t(x) * 3] = c[2];
                    out[size_t(x) * 3 + 1] = c[1];
                    out[size_t(x) * 3 + 2] = c[0];
                }
                // Zeroed along with the box reset, so that the layer can be drawn in again without
                // old pixels coming back.
                std::memset(row + box.x0, 0, size_t(box.x1 - box.x0 + 1) * 4);
            }
            box = Box();
        }
    }
    dirtyTiles_ = 0;
    bottom_ = left_ = 0;
    top_ = right_ = -1;
}
