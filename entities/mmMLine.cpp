/*
 * Stores a multiline's elements end to end in one vertex array and strokes each as a separate
 * polyline. AddElement appends the points and records the running end; Draw walks those ends, each
 * element starting where the one before it stopped, so vertices and elementEnds must change
 * together.
 */
#include "entities/mmMLine.h"

#include "render/DrawingColor.h"
#include "entities/DrawPass.h"
#include "render/Canvas.h"

#include <cmath>

bool mmMLine::AddElement(const std::vector<Vertex2>& points, bool closed) {
    // The extra 1 leaves room for the closing point, counted for an open element too.
    if (vertices.size() + points.size() + 1 > kMaxPoints) return false;
    const size_t start = vertices.size();
    for (const Vertex2& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) vertices.push_back(Vertex2{p.x, p.y});
    if (closed && vertices.size() > start + 2) vertices.push_back(vertices[start]);
    // An element left with fewer than two finite points is taken back and records no end; the
    // result is still true.
    if (vertices.size() < start + 2) vertices.resize(start);
    else elementEnds.push_back(vertices.size());
    return true;
}

// Every element a polyline; all in one stroke unless the style gives the
// elements colours of their own, then a stroke each in its colour.
void mmMLine::Draw(Canvas& canvas, DrawPass& pass, float, double originX, double originY) const {
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    const bool styled = !elementRgb.empty();
    const Pen pen{pass.DrawnWidth(lineWidth), pass.penEnds.cap, pass.penEnds.join};
    size_t start = 0;
    for (size_t k = 0; k < elementEnds.size(); ++k) {
        const size_t end = elementEnds[k];
        if (end > vertices.size() || end < start) break;
        for (size_t i = start; i < end; ++i)
            b.points.push_back({float(vertices[i].x - originX), float(vertices[i].y - originY)});
        b.Close();
        if (styled) {
            const uint32_t c = k < elementRgb.size() ? elementRgb[k] : pass.Rgb(*this);
            const DrawColor d = pass.active.empty() ? EntityDrawColor(c, pass.background)
                                                    : ChildDrawColor(c, pass.background);
            canvas.Color(d.r, d.g, d.b);
            canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, pen);
            b.Clear();
        }
        start = end;
    }
    // Still filled only when unstyled: styled elements were stroked and cleared one by one in the
    // loop.
    if (!b.ends.empty()) canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, pen);
    b.Clear();
}
