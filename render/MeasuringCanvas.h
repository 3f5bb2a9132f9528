// A canvas that follows the transform stack and takes the bounding box of
// every vertex emitted, in the coordinates the stack started from; it counts
// the vertices into a work counter and passes every call on to an inner
// canvas when it has one. Block references draw their entities through it,
// so that their extents are those of what they draw under their transform.
#pragma once

#include "entities/mmObject.h"
#include "render/Affine2D.h"
#include "render/Canvas.h"

#include <cstdint>
#include <vector>

class MeasuringCanvas final : public Canvas {
public:
    // inner: where the calls go on to (none: they stop here); work: counts
    // one for each vertex.
    MeasuringCanvas(Canvas* inner, uint64_t& work) : inner_(inner), work_(work) {}

    void Begin(unsigned primitive) override;
    void Vertex(float x, float y) override;
    void End() override;
    void Color(float r, float g, float b) override;
    void LineWidth(float width) override;
    void PointSize(float size) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Translate(float x, float y) override;
    void Rotate(float degrees) override;
    void Scale(float sx, float sy) override;
    void ClearStencil(int value) override;
    void EnableStencil(bool on) override;
    void ColorMask(bool on) override;
    void StencilFunc(unsigned func, int ref, unsigned mask) override;
    void StencilOp(unsigned op) override;

    // The box of the vertices so far; the empty sentinel box when there were none.
    Extents Bounds() const { return bounds_; }
    bool Empty() const { return !any_; }

private:
    Canvas* inner_;
    uint64_t& work_;
    Affine2D m_;
    std::vector<Affine2D> stack_;
    Extents bounds_{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    bool any_ = false;
};
