// A canvas that draws the lines given to it (line strips, loops and line
// pairs) dashed by a pattern (through a DashSplitter), passing every other
// call on to the canvas it wraps. The pattern runs on over the vertices of
// a primitive and starts afresh with each primitive.
//
// It serves the immediate calls only: strokes carry their pattern in their
// pen and each backend dashes them itself.
#pragma once

#include "drawing/LinePattern.h"
#include "render/Canvas.h"
#include "render/DashSplitter.h"

#include <cstdint>
#include <vector>

class DashCanvas final : public Canvas {
public:
    // Most steps (dashes, gaps, dots) one primitive is drawn with; the rest
    // of it is drawn solid.
    static constexpr uint32_t kMaxDashes = DashSplitter::kMaxDashes;

    // `pixels` is the pixels per drawing unit where the lines are drawn;
    // dots are as long as the lines are wide (`lineWidth` pixels, at least 1).
    DashCanvas(Canvas& inner, const LinePattern& pattern, double pixels, double lineWidth = 1)
        : inner_(inner), splitter_(pattern, pixels, lineWidth) {}

    static bool Shows(const LinePattern& pattern, double pixels) { return DashSplitter::Shows(pattern, pixels); }

    void Begin(unsigned primitive) override;
    void Vertex(float x, float y) override;
    void End() override;

    void Color(float r, float g, float b) override { inner_.Color(r, g, b); }
    void LineWidth(float w) override { inner_.LineWidth(w); }
    void PointSize(float s) override { inner_.PointSize(s); }
    void PushMatrix() override { inner_.PushMatrix(); }
    void PopMatrix() override { inner_.PopMatrix(); }
    void Translate(float x, float y) override { inner_.Translate(x, y); }
    void Rotate(float d) override { inner_.Rotate(d); }
    void Scale(float x, float y) override { inner_.Scale(x, y); }
    void ClearStencil(int v) override { inner_.ClearStencil(v); }
    void EnableStencil(bool on) override { inner_.EnableStencil(on); }
    void ColorMask(bool on) override { inner_.ColorMask(on); }
    void StencilFunc(unsigned f, int r, unsigned m) override { inner_.StencilFunc(f, r, m); }
    void StencilOp(unsigned o) override { inner_.StencilOp(o); }

private:
    void WalkTo(double x, double y);

    Canvas& inner_;
    DashSplitter splitter_;
    std::vector<CanvasPoint> dashes_;
    bool dashing_ = false;  // inside a line primitive
    unsigned primitive_ = 0;
    bool havePoint_ = false, pairOpen_ = false;
    double firstX_ = 0, firstY_ = 0;
};
