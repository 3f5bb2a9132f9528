#include "entities/mmMLine.h"

#include "entities/DrawPass.h"
#include "render/Canvas.h"

#include <cmath>

bool mmMLine::AddElement(const std::vector<Vertex2>& points, bool closed) {
    if (vertices.size() + points.size() + 1 > kMaxPoints) return false;
    const size_t start = vertices.size();
    for (const Vertex2& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) vertices.push_back(Vertex2{p.x, p.y});
    if (closed && vertices.size() > start + 2) vertices.push_back(vertices[start]);
    if (vertices.size() < start + 2) vertices.resize(start);
    else elementEnds.push_back(vertices.size());
    return true;
}

// Every element a polyline of one stroke.
void mmMLine::Draw(Canvas& canvas, DrawPass& pass, float, unsigned, double originX, double originY) {
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    size_t start = 0;
    for (size_t end : elementEnds) {
        if (end > vertices.size() || end < start) break;
        for (size_t i = start; i < end; ++i)
            b.points.push_back({float(vertices[i].x - originX), float(vertices[i].y - originY)});
        b.Close();
        start = end;
    }
    if (!b.ends.empty()) canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, Pen{float(lineWidth)});
    b.Clear();
}
