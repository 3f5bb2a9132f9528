// The drawing interface forwarded to OpenGL 1.1. Use only while a context is current.
//
// Thin-line strips are thinned on the way: a vertex is left out when the line
// drawn without it stays within a third of a pixel of it (measured through the
// current model-view scale and rotation), so the many sub-pixel segments of
// small circles and arcs cost no rasterizer time while the image keeps its
// pixels. Every vertex that is passed on is passed unchanged.
#pragma once

#include "render/Canvas.h"

#include <cstddef>
#include <vector>

class GlCanvas final : public Canvas {
public:
    GlCanvas();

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

    // Largest distance in pixels by which thinning may move the drawn line.
    static constexpr double kTolerance = 0.35;

private:
    struct Linear {
        double a = 1, b = 0, c = 0, d = 1;  // window = [a c; b d] * object (translation aside)
    };
    struct Point {
        float x, y;     // as emitted
        double wx, wy;  // in window pixels, up to a translation
    };
    Point Make(float x, float y) const;
    void Emit(const Point& p);
    bool Covers(const Point& from, const Point& to) const;

    std::vector<Linear> stack_;
    Linear m_;
    bool thinning_ = false;  // inside a line strip
    size_t received_ = 0;    // vertices of the strip so far
    size_t emitted_ = 0;     // of them passed on
    Point anchor_{};         // the last vertex passed on
    Point last_{};           // the newest vertex, not passed on yet
    std::vector<Point> skipped_;  // left out between the anchor and last_
};
