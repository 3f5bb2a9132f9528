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

    // The transforms go on to the inner canvas, which keeps the stack.
    void PushMatrix() override { inner_.PushMatrix(); }
    void PopMatrix() override { inner_.PopMatrix(); }
    void Translate(float x, float y) override { inner_.Translate(x, y); }
    void Rotate(float degrees) override { inner_.Rotate(degrees); }
    void Scale(float sx, float sy) override { inner_.Scale(sx, sy); }
    void Color(float r, float g, float b) override {
        PlottedColor(policy_, r, g, b);
        inner_.Color(r, g, b);
    }
    void EndClip() override { inner_.EndClip(); }
    bool Measuring() const override { return inner_.Measuring(); }

private:
    // Every shape goes on as it was emitted: the inner canvas places it.
    void StrokePlaced(const PlacedShape& s, bool closed, bool, const Pen& pen) override {
        inner_.Stroke(s.emitted, s.ends, s.count, closed, pen);
    }
    void FillPlaced(const PlacedShape& s, FillRule rule) override { inner_.Fill(s.emitted, s.ends, s.count, rule); }
    void DotsPlaced(const PlacedShape& s, float size) override { inner_.Dots(s.emitted, s.Points(), size); }
    void ClipPlaced(const PlacedShape& s) override { inner_.BeginClip(s.emitted, s.ends, s.count); }
    // A picture goes on in greys under any policy but as-is.
    void ImagePlaced(const PlacedImage& p) override {
        CanvasImage image = p.emitted;
        image.gray = image.gray || policy_ != ColorPolicy::AsIs;
        inner_.DrawImage(image);
    }
    bool SplitsDashes() const override { return false; }

    Canvas& inner_;
    ColorPolicy policy_;
};
