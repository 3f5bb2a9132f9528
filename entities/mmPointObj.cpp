#include "entities/mmPointObj.h"

#include "entities/mmCircle.h"
#include "entities/DrawPass.h"
#include "render/Canvas.h"

namespace {

// The figure of a point style around p (relative to the origin), `size`
// across, as polylines of the pass's shape buffer.
void AppendFigure(DrawPass::ShapeBuffer& b, int32_t mode, CanvasPoint p, float h) {
    auto segment = [&](float x0, float y0, float x1, float y1) {
        b.points.push_back({p.x + x0, p.y + y0});
        b.points.push_back({p.x + x1, p.y + y1});
        b.Close();
    };
    switch (mode & 7) {
    case 2:
        segment(-h, 0, h, 0);
        segment(0, -h, 0, h);
        break;
    case 3: {
        const float d = h * 0.70710678f;
        segment(-d, -d, d, d);
        segment(-d, d, d, -d);
        break;
    }
    case 4:
        segment(0, 0, 0, h);
        break;
    default:
        break;
    }
    if (mode & 64) {
        for (CanvasPoint c : {CanvasPoint{-h, -h}, CanvasPoint{h, -h}, CanvasPoint{h, h}, CanvasPoint{-h, h},
                              CanvasPoint{-h, -h}})
            b.points.push_back({p.x + c.x, p.y + c.y});
        b.Close();
    }
}

}  // namespace

void mmPointObj::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.empty()) return;
    const Vertex2& p = vertices[0];
    if (displayMode == 0 && !pass.pointStyle.Plain()) {
        const PointStyle& style = pass.pointStyle;
        const CanvasPoint at{float(p.x - originX), float(p.y - originY)};
        if ((style.mode & 7) == 0) canvas.Dots(&at, 1, 1.0f);
        const double size = style.SizeIn(scale, pass.viewHeight);
        if (!(size > 0)) return;
        const Pen pen{pass.DrawnWidth(lineWidth), LineCap::Butt, LineJoin::Round, nullptr, 0};
        DrawPass::ShapeBuffer& b = pass.shape;
        b.Clear();
        AppendFigure(b, style.mode, at, float(size / 2));
        if (!b.ends.empty()) canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, pen);
        if (style.mode & 32) {
            b.Clear();
            mmCircle::AppendRing(b.points, p.x, p.y, size / 2, scale, originX, originY);
            canvas.Stroke(b.points.data(), b.points.size(), false, pen);
        }
        return;
    }
    if (displayMode == 0 || displayMode == 2) {
        const CanvasPoint dot{float(p.x - originX), float(p.y - originY)};
        canvas.Dots(&dot, 1, 1.0f);
        if (displayMode == 2) return;
    }
    // The ring is what a circle with this point's properties and a radius of
    // half a pixel would draw; it is drawn directly rather than through a
    // temporary circle object, which keeps the draw loop free of allocations.
    mmCircle::Emit(canvas, pass, p.x, p.y, 0.5 / scale, lineWidth, scale, originX, originY);
}

bool mmPointObj::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float scale, double originX,
                               double originY) const {
    // As an edge: the ring alone.
    if (vertices.empty() || displayMode == 2) return true;
    mmCircle::AppendRing(out, vertices[0].x, vertices[0].y, 0.5 / scale, scale, originX, originY);
    return true;
}
