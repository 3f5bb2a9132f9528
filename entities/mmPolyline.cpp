#include "entities/mmPolyline.h"

#include "render/Canvas.h"

void DrawVertexChain(const mmObject& o, Canvas& canvas, unsigned primitive, double originX, double originY) {
    const bool ownPrimitive = primitive != prim::TriangleFan;
    if (ownPrimitive) canvas.Begin(primitive);
    for (const Vertex2& v : o.vertices) canvas.Vertex(float(v.x - originX), float(v.y - originY));
    if (ownPrimitive) canvas.End();
}

void CopyVertices(mmObject& dst, const mmObject& src) {
    dst.CopyCommonProperties(src);
    dst.vertices.append(src.vertices.begin(), src.vertices.end());
}

void mmPolyline::Draw(Canvas& canvas, DrawPass&, float, unsigned primitive,
                      double originX, double originY) {
    DrawVertexChain(*this, canvas, primitive, originX, originY);
}
