/*
 * Turns a list of points into one vertex array, the path first and the arrowhead triangle after
 * it, and draws the two parts. pathCount marks where the path ends: an arrowhead exists exactly
 * when three vertices follow it.
 */
#include "entities/mmLeader.h"

#include "entities/DrawPass.h"
#include "render/Canvas.h"

#include <cmath>

namespace {

// The point at t in [0, 1] of the Catmull-Rom span from b to c.
Vertex2 CatmullRom(const Vertex2& a, const Vertex2& b, const Vertex2& c, const Vertex2& d, double t) {
    const double t2 = t * t, t3 = t2 * t;
    auto f = [&](double pa, double pb, double pc, double pd) {
        return 0.5 * (2 * pb + (pc - pa) * t + (2 * pa - 5 * pb + 4 * pc - pd) * t2 + (3 * pb - pa - 3 * pc + pd) * t3);
    };
    return Vertex2{f(a.x, b.x, c.x, d.x), f(a.y, b.y, c.y, d.y)};
}

}  // namespace

bool mmLeader::Build(const std::vector<Vertex2>& points, bool spline, bool arrowhead, double arrowSize) {
    std::vector<Vertex2> p;
    for (const Vertex2& v : points) {
        // At most 65536 / 8 = 8192 points are kept, so a spline emits at most 8191 * 8 + 1 = 65529
        // path vertices.
        if (p.size() >= kMaxPoints / size_t(kSplineSteps)) break;
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        // Dropping consecutive repeats keeps p[1] apart from p[0], so the arrowhead's direction is
        // not divided by a zero length.
        if (!p.empty() && p.back().x == v.x && p.back().y == v.y) continue;
        p.push_back(Vertex2{v.x, v.y});
    }
    vertices.clear();
    pathCount = 0;
    if (p.size() < 2) return false;
    if (spline && p.size() > 2) {
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            // The first and last spans lack an outer neighbour and repeat their own end point
            // instead.
            const Vertex2& a = p[i == 0 ? 0 : i - 1];
            const Vertex2& d = p[i + 2 < p.size() ? i + 2 : i + 1];
            // Each span stops short of its end, which the next span emits at t = 0; three points
            // give 2 * 8 + 1 = 17 vertices.
            for (int k = 0; k < kSplineSteps; ++k) vertices.push_back(CatmullRom(a, p[i], p[i + 1], d, double(k) / kSplineSteps));
        }
        vertices.push_back(p.back());
    } else {
        vertices.clear();
        for (const Vertex2& v : p) vertices.push_back(v);
    }
    pathCount = vertices.size();
    if (arrowhead && std::isfinite(arrowSize) && arrowSize > 0) {
        const Vertex2 tip = p[0];
        const double dx = p[1].x - tip.x, dy = p[1].y - tip.y, len = std::hypot(dx, dy);
        const double ux = dx / len, uy = dy / len;
        // For a tip at (0, 0), a path leaving along +x and size 6, the corners are (6, 1) and (6,
        // -1).
        const double bx = tip.x + ux * arrowSize, by = tip.y + uy * arrowSize, w = arrowSize / 6;
        vertices.push_back(tip);
        vertices.push_back(Vertex2{bx - uy * w, by + ux * w});
        vertices.push_back(Vertex2{bx + uy * w, by - ux * w});
    }
    UpdateExtents();
    return true;
}

// The path one stroke, the arrowhead one filled triangle.
void mmLeader::Draw(Canvas& canvas, DrawPass& pass, float, double originX, double originY) const {
    const size_t n = pathCount <= vertices.size() ? pathCount : vertices.size();
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    for (size_t i = 0; i < n; ++i) b.points.push_back({float(vertices[i].x - originX), float(vertices[i].y - originY)});
    if (n > 0) canvas.Stroke(b.points.data(), n, false, Pen{pass.DrawnWidth(lineWidth), pass.penEnds.cap, pass.penEnds.join});
    b.Clear();
    // HasArrowhead implies n equals pathCount, so the three reads below stay in range.
    if (!HasArrowhead()) return;
    for (size_t i = n; i < n + 3; ++i) b.points.push_back({float(vertices[i].x - originX), float(vertices[i].y - originY)});
    b.Close();
    canvas.Fill(b.points.data(), b.ends.data(), b.ends.size(), FillRule::Pieces);
    b.Clear();
}
