#include "entities/mmPointObj.h"

#include "entities/mmCircle.h"
#include "render/Canvas.h"

void mmPointObj::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.empty()) return;
    const Vertex2& p = vertices[0];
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
