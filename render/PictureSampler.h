// A placed picture sampled at the pixel centres of an image: what a raster
// backend lays over its pixels.
//
// Each image pixel whose centre lies inside the picture's parallelogram and
// where every clip lets it show takes the picture's pixel under its centre;
// the others are transparent. A picture drawn smaller than its own pixels is
// first reduced by averaging blocks of f x f pixels (f the whole number of
// picture pixels per image pixel along a side, when it is 2 or more), so
// that it shows its tones rather than a scatter of its pixels.
#pragma once

#include "render/Canvas.h"

#include <cstdint>
#include <vector>

class PictureSampler {
public:
    // Most pixels of one strip a backend asks for at once.
    static constexpr size_t kStripPixels = size_t(1) << 20;

    // For an image of width x height pixels; false when the picture covers
    // none of them (or its corners make no area).
    bool Prepare(const Canvas::PlacedImage& image, int width, int height);

    // The box of image pixels the picture may cover (inclusive), inside the image.
    int X0() const { return x0_; }
    int Y0() const { return y0_; }
    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int Columns() const { return x1_ - x0_ + 1; }
    // The factor the picture was reduced by (1: as it is).
    uint32_t Reduction() const { return f_; }

    // Rows y .. y + rows - 1 of the box (y from the bottom), bottom row
    // first, Columns() RGBA pixels a row, into `out`.
    void SampleRows(int y, int rows, uint8_t* out);

private:
    void Reduce(const CanvasPicture& picture);
    // Marks the columns of row centre `cy` inside every clip in inside_.
    void ClipRow(double cy);

    const Canvas::PlacedImage* image_ = nullptr;
    int x0_ = 0, y0_ = 0, x1_ = -1, y1_ = -1;
    // Image point to picture pixel: (x, y) - topLeft times the inverse.
    double ox_ = 0, oy_ = 0, ia_ = 0, ib_ = 0, ic_ = 0, id_ = 0;
    uint32_t f_ = 1;
    // The picture sampled (the reduced copy when f_ > 1).
    const uint8_t* pixels_ = nullptr;
    uint32_t w_ = 0, h_ = 0;
    std::vector<uint8_t> reduced_;
    bool gray_ = false;
    std::vector<uint8_t> inside_;
    std::vector<double> crossings_;
};
