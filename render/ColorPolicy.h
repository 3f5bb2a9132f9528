// How colours are plotted: as they are, every colour black (monochrome
// plotting, fills included), or each colour as its gray of the same
// luminance. ColorPolicyCanvas applies a policy to every colour the shapes
// behind it are drawn in.
#pragma once

#include "render/Canvas.h"

#include <cstdint>

enum class ColorPolicy : uint8_t { AsIs, Mono, Gray };

// The colour drawn for (r, g, b) under the policy.
void PlottedColor(ColorPolicy policy, float& r, float& g, float& b);

class ColorPolicyCanvas final : public Canvas {
public:
    ColorPolicyCanvas(Canvas& inner, ColorPolicy policy) : inner_(inner), policy_(policy) {}

    void PushMatrix() override { inner_.PushMatrix(); }
    void PopMatrix() override { inner_.PopMatrix(); }
    void Translate(float x, float y) override { inner_.Translate(x, y); }
    void Rotate(float degrees) override { inner_.Rotate(degrees); }
    void Scale(float sx, float sy) override { inner_.Scale(sx, sy); }
    void Color(float r, float g, float b) override {
        PlottedColor(policy_, r, g, b);
        inner_.Color(r, g, b);
    }
    using Canvas::Stroke;
    void Stroke(const CanvasPoint* p, const size_t* ends, size_t count, bool closed, const Pen& pen) override {
        inner_.Stroke(p, ends, count, closed, pen);
    }
    void Fill(const CanvasPoint* p, const size_t* ends, size_t count, FillRule rule) override {
        inner_.Fill(p, ends, count, rule);
    }
    void Dots(const CanvasPoint* p, size_t count, float size) override { inner_.Dots(p, count, size); }
    void BeginClip(const CanvasPoint* p, const size_t* ends, size_t count) override { inner_.BeginClip(p, ends, count); }
    void EndClip() override { inner_.EndClip(); }
    bool Measuring() const override { return inner_.Measuring(); }

private:
    Canvas& inner_;
    ColorPolicy policy_;
};
