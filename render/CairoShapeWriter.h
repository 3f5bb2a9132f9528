// Writes shapes through cairo onto a page (an SVG or PDF surface): window
// pixels become page points one to one, the window centred on the page and
// its y axis turned to run downwards.
//
// Strokes of one pen that follow one another are stroked as one path, and
// so are union fills of one colour; an even-odd fill is filled on its own.
// Polylines lose the points that lie on them within
// PolylineThinner::kTolerance.
// Lines are stroked with butt caps and round joins, at least a point wide
// (as OpenGL draws a line at least a pixel wide). A clip is the page's clip
// path between a save and a restore of cairo's state.
#pragma once

#include "render/PolylineThinner.h"
#include "render/ShapeSink.h"

#include <cairo.h>

#include <vector>

class CairoShapeWriter final : public ShapeSink {
public:
    // The page is pageWidth x pageHeight points; the window width x height pixels.
    CairoShapeWriter(cairo_t* cr, double pageWidth, double pageHeight, int width, int height);

    // Paints the whole page.
    void Background(const ShapeColor& color);
    void Stroke(const StrokeShape& shape) override;
    void Fill(const FillShape& shape) override;
    void Dots(const DotShape& shape) override;
    void BeginClip(const ClipShape& area) override;
    void EndClip() override;
    // The picture as an image of its own pixels, painted through its
    // placement and cut to its clips.
    void Image(const ImageShape& image) override;
    // Draws what is still pending; call before the surface is finished.
    void Finish();

private:
    enum class Pending { None, Stroke, Union };
    void Flush();
    void Begin(Pending kind, const ShapeColor& color, float width, LineCap cap = LineCap::Butt,
               LineJoin join = LineJoin::Round);
    void AddPolylines(const ImagePoint* points, const size_t* ends, size_t count, bool closed);
    void AddPolyline(const ImagePoint* points, size_t n, bool closed);

    cairo_t* cr_;
    double dx_, dy_;  // page = (x + dx_, dy_ - y)
    Pending pending_ = Pending::None;
    ShapeColor color_{0, 0, 0};
    float width_ = 0;
    LineCap cap_ = LineCap::Butt;
    LineJoin join_ = LineJoin::Round;
    PolylineThinner thinner_;
    bool clipped_ = false;
};
