#include "entities/mmSolid.h"

#include "render/Canvas.h"

#include <cmath>
#include <memory>

void mmSolid::Draw(Canvas& canvas, DrawPass&, float, unsigned primitive, double originX, double originY) {
    if (vertices.size() < 4) return;
    const bool ownPrimitive = primitive != prim::TriangleFan;
    if (ownPrimitive) canvas.Begin(prim::TriangleStrip);
    // As a fan (inside a fill the caller opened) the outline order.
    static constexpr int kStrip[4] = {0, 1, 2, 3}, kOutline[4] = {0, 1, 3, 2};
    const int* order = ownPrimitive ? kStrip : kOutline;
    for (int i = 0; i < 4; ++i) {
        const Vertex2& v = vertices[size_t(order[i])];
        canvas.Vertex(float(v.x - originX), float(v.y - originY));
    }
    if (ownPrimitive) canvas.End();
}

EntityPtr MakeSolid(const Vertex2 (&corners)[4]) {
    for (const Vertex2& c : corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return nullptr;
    auto e = std::make_shared<mmSolid>();
    e->vertices.reserve(4);
    for (const Vertex2& c : corners) e->AddVertex(c.x, c.y);
    e->UpdateExtents();
    return e;
}
