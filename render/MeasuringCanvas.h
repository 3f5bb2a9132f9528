// A canvas that follows the transform stack and takes the bounding box of
// every point of every shape, in the coordinates
// the stack started from; it counts the points into a work counter and
// passes every call on to an inner canvas when it has one. Block references
// draw their entities through it, so that their extents are those of what
// they draw under their transform.
#pragma once

#include "render/Canvas.h"
#include "render/Extents.h"

#include <cstdint>

class MeasuringCanvas final : public Canvas {
public:
    // inner: where the calls go on to (none: they stop here); work: counts
    // one for each point and one for each dash, gap and dot a dashed stroke
    // is split into.
    MeasuringCanvas(Canvas* inner, uint64_t& work) : inner_(inner), work_(work) {}
    // What an even-odd fill or a clip costs beyond its points: each is a
    // pass through the stencil and hands the line layer's pixels under it to
    // the GL driver first, which costs as much as a few hundred points (a
    // million tiny hatches in references took 2 s, their pattern lines and
    // clips 10 s; millions of light-filled hatches 1.9 s at 64 units).
    static constexpr uint64_t kStencilWork = 256;

    void EndClip() override;
    // Without an inner canvas nothing is drawn.
    bool Measuring() const override { return !inner_ || inner_->Measuring(); }
    void Color(float r, float g, float b) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Translate(float x, float y) override;
    void Rotate(float degrees) override;
    void Scale(float sx, float sy) override;


    // The box of the points so far; the empty sentinel box when there were none.
    Extents Bounds() const { return bounds_; }
    bool Empty() const { return !any_; }

private:
    void StrokePlaced(const PlacedShape& shape, bool closed, bool dashes, const Pen& pen) override;
    void FillPlaced(const PlacedShape& shape, FillRule rule) override;
    void DotsPlaced(const PlacedShape& shape, float size) override;
    void ClipPlaced(const PlacedShape& shape) override;
    // A picture's box is that of its first clip that keeps an inside, else
    // that of its corners.
    void ImagePlaced(const PlacedImage& image) override;
    void TakePoint(double x, double y);
    // Dashes lie on the polylines: their points give the box.
    bool SplitsDashes() const override { return false; }
    void Take(const PlacedShape& shape);

    Canvas* inner_;
    uint64_t& work_;
    Extents bounds_{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    bool any_ = false;
};
