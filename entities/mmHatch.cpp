/*
 * Collects edge entities into loops, centres them on an anchor and draws them as a solid fill or a
 * clipped line pattern. Loops and edges are added first, in absolute coordinates; FinishBoundary
 * then makes the edges and the pattern relative to the anchor, the state Draw expects. Draw
 * gathers the boundary in pass.loops, and DrawPattern reads it there while building its lines in
 * pass.shape, so neither overwrites the other.
 */
#include "entities/mmHatch.h"

#include "render/DrawingColor.h"
#include "entities/DrawPass.h"
#include "entities/EntityTransform.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

bool FiniteExtents(const Extents& e) {
    return std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) && std::isfinite(e.maxY);
}

}  // namespace

mmHatch::mmHatch() {
    type = TypeCode::Hatch;
    AddVertex(0, 0);
}

void mmHatch::AddEdge(const EntityPtr& edge, size_t loop) {
    if (!edge || loop >= loops.size()) return;
    loops[loop].push_back(edge);
}

void mmHatch::UpdateExtents() {
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const Loop& loop : loops)
        for (const EntityPtr& edge : loop) {
            const Extents x = edge->GetExtents();
            // An edge whose box is not finite is left out, so it cannot spoil the union the anchor
            // is computed from.
            if (FiniteExtents(x)) Grow(e, x);
        }
    const double ax = AnchorX(), ay = AnchorY();
    extents = {e.minX + ax, e.minY + ay, e.maxX + ax, e.maxY + ay};
}

void mmHatch::FinishBoundary() {
    // The edges must be absolute and the anchor (0, 0) here, because UpdateExtents adds the anchor
    // to their boxes. Edges spanning x 100 to 110 give anchor 105 and then run from -5 to 5; the
    // last UpdateExtents adds 105 back and yields 100 to 110 again.
    UpdateExtents();
    const Vertex2 anchor{(extents.minX + extents.maxX) / 2, (extents.minY + extents.maxY) / 2};
    if (vertices.empty())
        vertices.push_back(anchor);
    else
        vertices[0] = anchor;
    pattern.Translate(-anchor.x, -anchor.y);
    for (Loop& loop : loops)
        for (EntityPtr& edge : loop) {
            TranslateEntity(*edge, -anchor.x, -anchor.y);
            edge->UpdateExtents();
        }
    UpdateExtents();
}

void mmHatch::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    // The boundary: a loop of the edges' points each, relative to the anchor.
    DrawPass::ShapeBuffer& loop = pass.loops;
    loop.Clear();
    for (const Loop& edges : loops) {
        for (const EntityPtr& edge : edges)
            if (!edge->IsUnbounded()) edge->AppendOutline(loop.points, pass, scale, 0, 0);
        loop.Close();
    }
    if (loop.ends.empty()) return;
    canvas.PushMatrix();
    // Subtracting in double lets large coordinates cancel before the result is narrowed to float.
    canvas.Translate(float(AnchorX() - originX), float(AnchorY() - originY));
    if (solid)
        canvas.Fill(loop.points.data(), loop.ends.data(), loop.ends.size(), FillRule::EvenOdd);
    else
        DrawPattern(canvas, pass, scale);
    canvas.PopMatrix();
}

void mmHatch::DrawPattern(Canvas& canvas, DrawPass& pass, float scale) const {
    const DrawPass::ShapeBuffer& loop = pass.loops;
    DrawPass::ShapeBuffer& lines = pass.shape;
    lines.Clear();
    Pen pen;
    pen.width = 1;
    if (pattern.lines.empty()) {
        // No lines to draw: the boundary, a polyline an edge.
        for (const Loop& edges : loops)
            for (const EntityPtr& edge : edges) {
                if (edge->IsUnbounded()) continue;
                edge->AppendOutline(lines.points, pass, scale, 0, 0);
                lines.Close();
            }
        if (!lines.ends.empty()) canvas.Stroke(lines.points.data(), lines.ends.data(), lines.ends.size(), false, pen);
        return;
    }
    const double ax = AnchorX(), ay = AnchorY();
    // The box is passed relative to the anchor, the frame of the pattern and of the pushed matrix.
    if (pattern.AppendLines(lines.points, lines.ends, extents.minX - ax, extents.minY - ay, extents.maxX - ax,
                            extents.maxY - ay, scale, 0, 0)) {
        if (lines.ends.empty()) return;
        canvas.BeginClip(loop.points.data(), loop.ends.data(), loop.ends.size());
        canvas.Stroke(lines.points.data(), lines.ends.data(), lines.ends.size(), false, pen);
        canvas.EndClip();
        return;
    }
    // Lines closer than a pixel: a fill halfway between the colour and the background.
    const DrawColor c = EntityDrawColor(pass.Rgb(*this), pass.background);
    // A red of 0.2 becomes 0.6 on a light background and 0.1 on a dark one.
    const float b = pass.background > 0.5 ? 1.0f : 0.0f;
    canvas.Color((c.r + b) / 2, (c.g + b) / 2, (c.b + b) / 2);
    canvas.Fill(loop.points.data(), loop.ends.data(), loop.ends.size(), FillRule::EvenOdd);
}
