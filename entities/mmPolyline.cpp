#include "entities/mmPolyline.h"

#include "render/Canvas.h"

void DrawVertexChain(const mmObject& o, Canvas& canvas, unsigned primitive, double originX, double originY) {
    const bool ownPrimitive = primitive != prim::TriangleFan;
    if (ownPrimitive) canvas.Begin(primitive);
    for (const Vertex2& v : o.vertices) canvas.Vertex(float(v.x - originX), float(v.y - originY));
    if (ownPrimitive) canvas.End();
}

void CopyVerticesAndGrips(mmObject& dst, const mmObject& src) {
    dst.CopyCommonProperties(src);
    dst.vertices.insert(dst.vertices.end(), src.vertices.begin(), src.vertices.end());
    dst.grips.insert(dst.grips.end(), src.grips.begin(), src.grips.end());
}

void mmPolyline::Draw(Canvas& canvas, DrawPass&, float, unsigned primitive,
                      double originX, double originY) {
    DrawVertexChain(*this, canvas, primitive, originX, originY);
}
