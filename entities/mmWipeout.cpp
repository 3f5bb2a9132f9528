#include "entities/mmWipeout.h"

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

    canvas.ColorMask(true);
    canvas.StencilFunc(stencil::Equal, 1, 1);
    canvas.StencilOp(stencil::Zero);
    canvas.Color(fillRed, fillGreen, fillBlue);
    const double m = scale > 0 ? 1.0 / scale : 0.0;
    const Extents e = GetExtents(originX, originY);
    canvas.Begin(prim::Quads);
    canvas.Vertex(float(e.minX - m), float(e.minY - m));
    canvas.Vertex(float(e.maxX + m), float(e.minY - m));
    canvas.Vertex(float(e.maxX + m), float(e.maxY + m));
    canvas.Vertex(float(e.minX - m), float(e.maxY + m));
    canvas.End();
    canvas.EnableStencil(false);
}
