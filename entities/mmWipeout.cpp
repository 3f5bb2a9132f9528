#include "entities/mmWipeout.h"

#include "entities/StencilCover.h"
#include "render/Canvas.h"

void mmWipeout::Draw(Canvas& canvas, DrawPass&, float scale, unsigned primitive, double originX, double originY) {
    if (vertices.size() < 3) return;
    if (primitive == prim::TriangleFan) {
        for (const Vertex2& v : vertices) canvas.Vertex(float(v.x - originX), float(v.y - originY));
        return;
    }
    canvas.ClearStencil(0);
    canvas.EnableStencil(true);
    canvas.ColorMask(false);
    canvas.StencilFunc(stencil::Never, 0, 1);
    canvas.StencilOp(stencil::Invert);
    canvas.Begin(prim::TriangleFan);
    for (const Vertex2& v : vertices) canvas.Vertex(float(v.x - originX), float(v.y - originY));
    canvas.End();

    canvas.Color(fillRed, fillGreen, fillBlue);
    const double m = scale > 0 ? 1.0 / scale : 0.0;
    const Extents e = GetExtents(originX, originY);
    CoverStencil(canvas, e.minX - m, e.minY - m, e.maxX + m, e.maxY + m);
}
