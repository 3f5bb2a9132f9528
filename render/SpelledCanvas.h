// Passes the transforms, the colour and the immediate calls on to another
// canvas, and nothing else: every shape reaches it spelled in immediate
// calls (Canvas's defaults), as entities drew before they emitted shapes.
// Tests and bench_shapes compare a backend's own shapes with their spelling
// through it; it goes with the immediate calls.
#pragma once

#include "render/Canvas.h"

class SpelledCanvas final : public Canvas {
public:
    explicit SpelledCanvas(Canvas& inner) : c_(inner) {}
    void PushMatrix() override { c_.PushMatrix(); }
    void PopMatrix() override { c_.PopMatrix(); }
    void Translate(float x, float y) override { c_.Translate(x, y); }
    void Rotate(float d) override { c_.Rotate(d); }
    void Scale(float x, float y) override { c_.Scale(x, y); }
    void Color(float r, float g, float b) override { c_.Color(r, g, b); }
    void Begin(unsigned p) override { c_.Begin(p); }
    void Vertex(float x, float y) override { c_.Vertex(x, y); }
    void End() override { c_.End(); }
    void LineWidth(float w) override { c_.LineWidth(w); }
    void PointSize(float s) override { c_.PointSize(s); }
    void ClearStencil(int v) override { c_.ClearStencil(v); }
    void EnableStencil(bool on) override { c_.EnableStencil(on); }
    void ColorMask(bool on) override { c_.ColorMask(on); }
    void StencilFunc(unsigned f, int r, unsigned m) override { c_.StencilFunc(f, r, m); }
    void StencilOp(unsigned o) override { c_.StencilOp(o); }

private:
    Canvas& c_;
};
