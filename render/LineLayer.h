// One-pixel lines and points drawn in memory, for the GL canvas.
//
// The software rasterizer of the off-screen context spends far more time per
// thin line than the line itself needs; the canvas therefore draws lines and
// points of width 1 here, by the same rule OpenGL uses for them (a pixel is
// drawn where the segment crosses the centre line of its column or row, the
// end point left open so that strips do not draw their joints twice).
//
// A pixel holds the RGBA colour last drawn into it (alpha 0: nothing drawn)
// and replaces the OpenGL pixel under it wherever the layer drew. The image
// is kept in 64 x 64 tiles, each with the box of its pixels drawn in. Before
// OpenGL draws anything, the canvas hands over the pixels under what is about
// to be drawn (FlushToGl with that rectangle), so the order of drawing is
// kept; the rest stays here, and what is left at the end is laid over the
// image read back from OpenGL (MergeInto), with the same result as an upload.
#pragma once

#include "render/Points.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class LineLayer {
public:
    static constexpr int kTileSide = 64;
    // Pixels uploaded to OpenGL without a glFinish in between. The driver keeps
    // a copy of every upload until its drawing is done; this bounds what it keeps.
    static constexpr double kUploadPixelsPerFinish = 8.0 * 1024 * 1024;

    // width x height pixels; false when the memory is not there. The pixel
    // memory is zero-filled lazily by the system, so pages of tiles never
    // drawn in are not touched.
    bool Init(int width, int height);

    void SetColor(float r, float g, float b);
    // Window coordinates in pixels, origin at the bottom left.
    void Segment(double x0, double y0, double x1, double y1);
    void Point(double x, double y);
    // A filled triangle: the pixels whose centres it covers, as OpenGL fills
    // polygons (corners snapped to 1/256 pixel; a centre on an edge belongs
    // to the triangle on the edge's left or bottom side only).
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy);
    // An even-odd fill of loops of image points, the pixels OpenGL's stencil
    // fill (fans inverted into the stencil, then covered) would paint, with
    // the vertices placed as the canvas hands them to OpenGL. False, with
    // nothing drawn, when the loops' box holds more than kMaxFillPixels
    // pixels, their points times its pixels pass kMaxFillWork (each fan
    // triangle is tested over the pixels of its own box), or a point is not
    // finite.
    bool FillEvenOdd(const ImagePoint* points, const size_t* ends, size_t count);
    static constexpr size_t kMaxFillPixels = 64 * 64;
    static constexpr size_t kMaxFillWork = size_t(1) << 20;

    bool Dirty() const { return dirtyTiles_ > 0; }
    size_t DirtyTiles() const { return dirtyTiles_; }
    // Pixels uploaded to OpenGL so far.
    double Uploaded() const { return uploaded_; }
    // True once the uploads of this layer have added up to many whole images
    // (thin lines and large fills taking turns all over the drawing): from
    // then on the canvas draws straight through OpenGL.
    bool Spent() const { return uploaded_ > 64 * double(width_) * double(height_); }

    // Draws the pixels the layer holds inside columns x0..x1 and rows y0..y1
    // (inclusive, clamped to the image) over the current OpenGL colour buffer
    // and takes them out of the layer. The stencil test must be off.
    void FlushToGl(int x0, int y0, int x1, int y1);
    void FlushToGl() { FlushToGl(0, 0, width_ - 1, height_ - 1); }
    // Writes every pixel the layer holds into bottom-up rows of 24-bit BGR,
    // `stride` bytes each (an image read back from OpenGL), and empties it.
    void MergeInto(uint8_t* bgr, size_t stride);

private:
    static constexpr int kTilePixels = kTileSide * kTileSide;
    // The box of a tile's drawn pixels, in the tile's own coordinates; empty when x0 > x1.
    struct Box {
        uint8_t x0 = kTileSide, x1 = 0, y0 = kTileSide, y1 = 0;
        bool Empty() const { return x0 > x1; }
    };
    struct Free {
        void operator()(uint32_t* p) const { std::free(p); }
    };

    static double Placed(double v, int side);
    size_t Offset(int x, int y) const { return size_t(rowOffset_[size_t(y)]) + columnOffset_[size_t(x)]; }
    // Adds the pixels at offsets a and b of one tile (and the box they span) to the tile's box.
    void Touch(size_t a, size_t b);

    int width_ = 0, height_ = 0;
    int tilesPerRow_ = 0, tileRows_ = 0;
    std::unique_ptr<uint32_t, Free> pixels_;  // tile after tile, rows of 64 pixels in each
    std::vector<Box> boxes_;
    std::vector<uint32_t> rowOffset_, columnOffset_;  // the tiled offset of a row's and a column's first pixel
    size_t dirtyTiles_ = 0;
    // Tiles bottom_..top_, left_..right_ hold every dirty tile (may be larger).
    int bottom_ = 0, top_ = -1, left_ = 0, right_ = -1;
    uint32_t color_ = 0xFF000000u;  // RGBA bytes in memory order
    double uploaded_ = 0;           // pixels uploaded so far
    double sinceFinish_ = 0;        // of them, since the last glFinish
    std::vector<uint8_t> parity_;   // FillEvenOdd's box
};
