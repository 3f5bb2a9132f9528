#include "entities/mmPointObj.h"

#include "entities/mmCircle.h"
#include "entities/mmPolyline.h"
#include "render/Canvas.h"

void mmPointObj::Draw(Canvas& canvas, DrawPass&, float scale, unsigned primitive,
                      double originX, double originY) {
    if (vertices.empty()) return;
    const Vertex2& p = vertices[0];
    if (displayMode == 0 || displayMode == 2) {
        if (primitive != prim::TriangleFan) {
            canvas.PointSize(1.0f);
            canvas.Begin(prim::Points);
            canvas.Vertex(float(p.x - originX), float(p.y - originY));
            canvas.End();
        }
        if (displayMode == 2) return;
    }
    // The ring is what a circle with this point's properties and a radius of
    // half a pixel would emit; it is emitted directly rather than through a
    // temporary circle object, which keeps the draw loop free of allocations.
    mmCircle::Emit(canvas, p.x, p.y, 0.5 / scale, lineWidth, scale, primitive, originX, originY);
}
