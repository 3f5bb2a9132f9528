#include "entities/mmHatch.h"

#include "drawing/DrawingColor.h"
#include "entities/DrawPass.h"
#include "entities/EntityTransform.h"
#include "entities/StencilCover.h"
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
            if (!FiniteExtents(x)) continue;
            e.minX = std::min(e.minX, x.minX);
            e.minY = std::min(e.minY, x.minY);
            e.maxX = std::max(e.maxX, x.maxX);
            e.maxY = std::max(e.maxY, x.maxY);
        }
    const double ax = AnchorX(), ay = AnchorY();
    extents = {e.minX + ax, e.minY + ay, e.maxX + ax, e.maxY + ay};
}

void mmHatch::FinishBoundary() {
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

void mmHatch::Draw(Canvas& canvas, DrawPass& pass, float scale,
                   unsigned, double originX, double originY) {
    canvas.ClearStencil(0);
    canvas.EnableStencil(true);
    canvas.ColorMask(false);
    canvas.StencilFunc(stencil::Never, 0, 1);
    canvas.StencilOp(stencil::Invert);

    canvas.PushMatrix();
    canvas.Translate(float(AnchorX() - originX), float(AnchorY() - originY));
    canvas.LineWidth(1.0f);
    for (Loop& loop : loops) {
        canvas.Begin(prim::TriangleFan);
        for (EntityPtr& edge : loop) {
            if (edge->IsUnbounded()) continue;
            edge->Draw(canvas, pass, scale, prim::TriangleFan, 0, 0);
        }
        canvas.End();
    }
    canvas.PopMatrix();

    canvas.ColorMask(true);
    canvas.StencilFunc(stencil::Equal, 1, 1);
    if (!solid && DrawPattern(canvas, pass, scale, originX, originY)) return;
    canvas.StencilOp(stencil::Zero);
    const double m = scale > 0 ? 1.0 / scale : 0.0;
    const Extents e = GetExtents(originX, originY);
    CoverStencil(canvas, e.minX - m, e.minY - m, e.maxX + m, e.maxY + m, false);
}

bool mmHatch::DrawPattern(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) {
    if (pattern.lines.empty()) {
        // No lines to draw: the boundary.
        canvas.EnableStencil(false);
        canvas.PushMatrix();
        canvas.Translate(float(AnchorX() - originX), float(AnchorY() - originY));
        for (Loop& loop : loops)
            for (EntityPtr& edge : loop)
                if (!edge->IsUnbounded()) edge->Draw(canvas, pass, scale, prim::LineStrip, 0, 0);
        canvas.PopMatrix();
        return true;
    }
    canvas.StencilOp(stencil::Keep);
    canvas.PushMatrix();
    canvas.Translate(float(AnchorX() - originX), float(AnchorY() - originY));
    const double ax = AnchorX(), ay = AnchorY();
    const bool drawn = pattern.Emit(canvas, extents.minX - ax, extents.minY - ay, extents.maxX - ax,
                                    extents.maxY - ay, scale, 0, 0);
    canvas.PopMatrix();
    if (drawn) {
        canvas.EnableStencil(false);
        return true;
    }
    // Lines closer than a pixel: a fill halfway between the colour and the background.
    const DrawColor c = EntityDrawColor(rgb, pass.background);
    const float b = pass.background > 0.5 ? 1.0f : 0.0f;
    canvas.Color((c.r + b) / 2, (c.g + b) / 2, (c.b + b) / 2);
    return false;
}
