// One-pixel lines and points drawn in memory, for the GL canvas.
//
// The software rasterizer of the off-screen context spends far more time per
// thin line than the line itself needs; the canvas therefore draws lines and
// points of width 1 here, by the same rule OpenGL uses for them (a pixel is
// drawn where the segment crosses the centre line of its column or row, the
// end point left open so that strips do not draw their joints twice), and
// lays the layer over the context's image whenever anything else is about to
// be drawn, so the order of drawing is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LineLayer {
public:
    // width x height pixels; false when the memory is not there.
    bool Init(int width, int height);

    void SetColor(float r, float g, float b);
    // Window coordinates in pixels, origin at the bottom left.
    void Segment(double x0, double y0, double x1, double y1);
    void Point(double x, double y);

    bool Dirty() const { return top_ >= bottom_; }
    // True once the uploads of this layer have added up to many whole images
    // (thin lines and fills taking turns all over the drawing): from then on
    // the canvas draws straight through OpenGL.
    bool Spent() const { return uploaded_ > 64 * double(width_) * double(height_); }
    // Draws what the layer holds over the current OpenGL colour buffer and
    // empties it.
    void FlushToGl();

private:
    // Pixels hold an index into the colour table (0: nothing drawn) and are
    // stored in 16 x 16 tiles, so that a steep line stays in few memory pages.
    size_t Offset(int x, int y) const { return rowOffset_[size_t(y)] + columnOffset_[size_t(x)]; }
    uint8_t ColorIndex();

    int width_ = 0, height_ = 0;
    size_t tilesPerRow_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<uint32_t> rowOffset_, columnOffset_;  // the tiled offset of a row's and a column's first byte
    std::vector<uint32_t> expanded_;  // RGBA rows for the upload
    uint32_t table_[256] = {0};       // RGBA bytes in memory order; entry 0 unused
    int tableSize_ = 1;
    uint32_t color_ = 0xFF000000u;
    int colorIndex_ = -1;  // index of color_ in the table, -1: not entered yet
    double uploaded_ = 0;  // pixels uploaded so far
    // The box drawn in: rows bottom_..top_, columns left_..right_ (empty when top_ < bottom_).
    int bottom_ = 1, top_ = 0, left_ = 1, right_ = 0;
    void Touch(int x0, int x1, int y0, int y1) {
        if (x0 < left_) left_ = x0;
        if (x1 > right_) right_ = x1;
        if (y0 < bottom_) bottom_ = y0;
        if (y1 > top_) top_ = y1;
    }
};
