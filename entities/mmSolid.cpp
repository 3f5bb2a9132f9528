/*
 * Fills four corners as two triangles and gives their outline as a ring. Corners are stored in
 * zigzag order, so both methods reorder them; with fewer than four they add nothing.
 */
#include "entities/mmSolid.h"

#include "render/Canvas.h"

#include <cmath>
#include <memory>

bool mmSolid::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float, double originX, double originY) const {
    if (vertices.size() < 4) return true;
    // Corners stored as (0,0), (1,0), (0,1), (1,1) are walked 0, 1, 3, 2, which goes round the
    // square without crossing itself.
    static constexpr size_t kOutline[4] = {0, 1, 3, 2};
    for (size_t i : kOutline) out.push_back({float(vertices[i].x - originX), float(vertices[i].y - originY)});
    return true;
}

void mmSolid::Draw(Canvas& canvas, DrawPass&, float, double originX, double originY) const {
    if (vertices.size() < 4) return;
    // The triangles 1 2 3 and 2 4 3, each a piece of its own.
    CanvasPoint p[6];
    static constexpr int kCorners[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i) {
        const Vertex2& v = vertices[size_t(kCorners[i])];
        p[i] = {float(v.x - originX), float(v.y - originY)};
    }
    // The point count at which each piece ends: points 0 to 2, then 3 to 5.
    static constexpr size_t kEnds[2] = {3, 6};
    canvas.Fill(p, kEnds, 2, FillRule::Pieces);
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
