#include "entities/mmViewport.h"

#include "render/Canvas.h"

#include <cmath>

void mmViewport::Draw(Canvas& canvas, DrawPass&, float, unsigned primitive,
                      double originX, double originY) {
    if (vertices.empty()) return;
    const bool ownPrimitive = primitive != prim::TriangleFan;
    if (ownPrimitive) canvas.Begin(primitive);
    for (const Vertex2& v : vertices) canvas.Vertex(float(v.x - originX), float(v.y - originY));
    canvas.Vertex(float(vertices[0].x - originX), float(vertices[0].y - originY));
    if (ownPrimitive) canvas.End();
}

bool mmViewport::HitTest(double px, double py, double tolerance) {
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex2& a = vertices[i];
        const Vertex2& b = vertices[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        if (std::hypot(a.x + t * dx - px, a.y + t * dy - py) <= tolerance) return true;
    }
    return false;
}
