/*
 * Draws a paper rectangle and, beneath its outline, model space seen through it. Draw decides
 * whether the model is shown, then strokes the outline last so that it lies on top. DrawModel
 * finds the clip region, sets up the mapping from model to paper and sends each visible entity
 * through a clipping canvas. It shares the pass with those entities, including the work count, the
 * shape buffer and the flag that stops viewports from nesting.
 */
#include "entities/mmViewport.h"

#include "render/DrawingColor.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Affine2D.h"
#include "render/Canvas.h"
#include "render/RegionClipCanvas.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// Centre (10, 5) with size 4 by 2 gives the corners (8, 4), (12, 4), (12, 6), (8, 6). The old
// vertices are cleared first, so repeated calls do not pile up corners, and the extents follow
// once the new ones are in.
void mmViewport::SetRectangle(double cx, double cy, double w, double h) {
    centerX = cx;
    centerY = cy;
    width = w;
    height = h;
    vertices.clear();
    const double x0 = cx - w * 0.5, y0 = cy - h * 0.5;
    AddVertex(x0, y0);
    AddVertex(x0 + w, y0);
    AddVertex(x0 + w, y0 + h);
    AddVertex(x0, y0 + h);
    UpdateExtents();
}

double mmViewport::ViewScale() const {
    // A zero view height makes this infinite or NaN, which the tests below turn into 0. A paper
    // height of 200 over a view height of 50 gives 4.
    const double s = height / view.height;
    const bool usable = Finite(view.height) && view.height > 0 && Finite(height) && height > 0 && Finite(s) &&
                        s > 1e-12 && s < 1e12;
    return usable ? s : 0;
}

// The first vertex is repeated at the end, so four corners give five points. Without vertices
// nothing is appended and the result is still true.
bool mmViewport::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float, double originX, double originY) const {
    if (vertices.empty()) return true;
    for (const Vertex2& v : vertices) out.push_back({float(v.x - originX), float(v.y - originY)});
    out.push_back({float(vertices[0].x - originX), float(vertices[0].y - originY)});
    return true;
}

void mmViewport::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.empty()) return;
    // The measuring pass of a layout takes the viewport's outline as its
    // size; model space was measured on its own.
    if (showsModel && pass.modelSpace && !pass.insideViewport && !canvas.Measuring())
        DrawModel(canvas, pass, scale, originX, originY);
    if (!outlineShown) return;
    const DrawColor c = EntityDrawColor(rgb, pass.background);
    canvas.Color(c.r, c.g, c.b);
    DrawPass::ShapeBuffer& b = pass.shape;
    // Filled only after DrawModel has returned, since the entities drawn there use the same
    // buffer.
    b.Clear();
    AppendOutline(b.points, pass, scale, originX, originY);
    canvas.Stroke(b.points.data(), b.points.size(), false, LinePen(pass, pass.DrawnWidth(lineWidth), scale));
}

void mmViewport::DrawModel(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    const double s = ViewScale();
    if (s == 0 || !Finite(view.centerX) || !Finite(view.centerY) || !Finite(view.targetX) ||
        !Finite(view.targetY) || !Finite(centerX) || !Finite(centerY))
        return;
    // Reduced to under one turn, keeping the sign: 730 becomes 10 and -730 becomes -10. A
    // non-finite twist counts as none.
    const double twist = Finite(view.twist) ? std::fmod(view.twist, 360.0) : 0.0;

    // The region on paper: the clipping entity's outline when it gives one
    // with an area, else the rectangle.
    std::vector<RegionClipCanvas::Point> region;
    if (view.clip) {
        std::vector<CanvasPoint> outline;
        if (view.clip->AppendOutline(outline, pass, scale, originX, originY))
            for (const CanvasPoint& p : outline) region.push_back({p.x, p.y});
    }
    auto rectangle = [&] {
        region.clear();
        for (const Vertex2& v : vertices) region.push_back({v.x - originX, v.y - originY});
    };
    // Tests the bounding box: fewer than three points, a horizontal or vertical line, or infinite
    // coordinates fail, and the viewport's rectangle takes over. An empty region fails too, which
    // covers a missing clip entity and one that gives no outline.
    auto hasArea = [&] {
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const RegionClipCanvas::Point& p : region) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return region.size() >= 3 && x1 > x0 && y1 > y0 && Finite(x1 - x0) && Finite(y1 - y0);
    };
    if (!hasArea()) rectangle();
    // With s = 0.25 this is 4, which cancels the view scale so that line patterns keep their paper
    // length.
    const double patternScale = pass.paperLineTypeScale ? 1.0 / s : 1.0;
    RegionClipCanvas clip(canvas, region, pass.work, patternScale);
    if (clip.Empty()) return;

    // Model point m lands on paper at C + s R(-twist) (m - M0), M0 being the
    // model point at the view's centre.
    const double t = twist * kPi / 180.0, cs = std::cos(t), sn = std::sin(t);
    // The view centre is given in display coordinates, so it is turned by the twist before the
    // target is added. A twist of 90 with centre (10, 0) and target (0, 0) gives M0 = (0, 10).
    const double m0x = view.targetX + cs * view.centerX - sn * view.centerY;
    const double m0y = view.targetY + sn * view.centerX + cs * view.centerY;
    // The same steps in the same order as on the clip canvas below, kept in double for testing
    // extents. A change to one must be made to the other, or entities in view would be skipped.
    Affine2D toPaper;
    toPaper.Translate(centerX - originX, centerY - originY);
    toPaper.Rotate(-twist);
    toPaper.Scale(s, s);

    clip.PushMatrix();
    clip.Translate(float(centerX - originX), float(centerY - originY));
    if (twist != 0) clip.Rotate(float(-twist));
    clip.Scale(float(s), float(s));
    // Pixels per model unit: 2 pixels per paper unit with s = 0.5 gives 1.
    const float childScale = float(scale * s);
    // Stops a viewport met among the model's entities from drawing the model again, which would
    // recurse without end. The loop leaves only by break or by finishing, so the reset after it is
    // reached.
    pass.insideViewport = true;
    const std::vector<int32_t>& frozen = view.frozenLayers;
    for (const EntityPtr& ptr : *pass.modelSpace) {
        if (!pass.WorkLeft()) break;
        // Counted before the tests below, so hidden and frozen entities use up budget as well.
        ++pass.work;
        const mmObject* e = ptr.get();
        if (!e || !e->visible || e->IsUnbounded()) continue;
        // The binary search relies on the layer numbers being ascending.
        if (!frozen.empty() && std::binary_search(frozen.begin(), frozen.end(), e->layer)) continue;
        // Entities wholly outside the region are passed over by their extents.
        const Extents x = e->GetExtents(0, 0);
        // Empty extents, with a maximum below the minimum, prove nothing about the position, so
        // such an entity is drawn.
        if (x.maxX >= x.minX && x.maxY >= x.minY) {
            double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
            // Bit 0 of k picks x and bit 1 picks y, so k = 1 is (maxX, minY). All four corners are
            // mapped because a twist can make any of them the outermost.
            for (int k = 0; k < 4; ++k) {
                const double mx = (k & 1 ? x.maxX : x.minX) - m0x, my = (k & 2 ? x.maxY : x.minY) - m0y;
                const double px = toPaper.X(mx, my), py = toPaper.Y(mx, my);
                x0 = std::min(x0, px);
                y0 = std::min(y0, py);
                x1 = std::max(x1, px);
                y1 = std::max(y1, py);
            }
            if (x1 < clip.MinX() || x0 > clip.MaxX() || y1 < clip.MinY() || y0 > clip.MaxY()) continue;
        }
        const DrawColor c = EntityDrawColor(e->rgb, pass.background);
        clip.Color(c.r, c.g, c.b);
        // M0 is passed as the origin, so it is subtracted from the entity's coordinates and the
        // canvas matrix needs no translation for it.
        DrawInLineType(*e, clip, pass, childScale, m0x, m0y);
    }
    pass.insideViewport = false;
    clip.PopMatrix();
}
