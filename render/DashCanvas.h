// A canvas that draws the lines given to it (line strips, loops and line
// pairs) dashed by a pattern, passing every other call on to the canvas it
// wraps. The pattern runs on over the vertices of a primitive and starts
// afresh with each primitive.
#pragma once

#include "drawing/LinePattern.h"
#include "render/Canvas.h"

#include <cstdint>

class DashCanvas final : public Canvas {
public:
    // Most steps (dashes, gaps, dots) one primitive is drawn with; the rest
    // of it is drawn solid.
    static constexpr uint32_t kMaxDashes = 1u << 16;

    // `pixels` is the pixels per drawing unit where the lines are drawn;
    // dots are as long as the lines are wide (`lineWidth` pixels, at least 1).
    DashCanvas(Canvas& inner, const LinePattern& pattern, double pixels, double lineWidth = 1)
        : inner_(inner), pattern_(pattern),
          dot_(pixels > 0 ? (lineWidth > 1 && lineWidth < 1e4 ? lineWidth : 1.0) / pixels : 0.0) {}

    // Whether a pattern shows at that many pixels per unit: a period of two
    // pixels or more.
    static bool Shows(const LinePattern& pattern, double pixels) { return pattern.period * pixels >= 2.0; }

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
    void Walk(double x, double y);
    void Segment(double x0, double y0, double x1, double y1);

    Canvas& inner_;
    const LinePattern& pattern_;
    double dot_;
    bool dashing_ = false;  // inside a line primitive
    unsigned primitive_ = 0;
    bool havePoint_ = false, pairOpen_ = false;
    double x_ = 0, y_ = 0, firstX_ = 0, firstY_ = 0;
    size_t element_ = 0;
    double left_ = 0;  // of the current element
    uint32_t dashes_ = 0;
};
