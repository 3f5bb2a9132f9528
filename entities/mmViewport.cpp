#include "entities/mmViewport.h"

#include "render/Canvas.h"

void mmViewport::Draw(Canvas& canvas, DrawPass&, float, unsigned primitive,
                      double originX, double originY) {
    if (vertices.empty()) return;
    const bool ownPrimitive = primitive != prim::TriangleFan;
    if (ownPrimitive) canvas.Begin(primitive);
    for (const Vertex2& v : vertices) canvas.Vertex(float(v.x - originX), float(v.y - originY));
    canvas.Vertex(float(vertices[0].x - originX), float(vertices[0].y - originY));
    if (ownPrimitive) canvas.End();
}
