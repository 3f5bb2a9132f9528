/*
 * Draws polylines whose segments may be arcs or bands of changing width, and builds them from
 * point lists. SegmentPoints turns one segment, straight or curved, into points, and both the
 * outline and the drawing are made from them, so they follow the same chords. Draw strokes the
 * whole chain when no band exceeds a pixel; otherwise it strokes the thin segments first and then
 * fills the bands, using the pass's shape buffer for one after the other. Bulges and widths are
 * indexed by segment, and an entry past the end of a list counts as zero.
 */
#include "entities/mmPolyline2D.h"

#include "entities/BulgeToArc.h"
#include "entities/BandPieces.h"
#include "entities/CurveSegments.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Canvas.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kDegree = kPi / 180;

// The arc of segment a -> b in double precision around a: BulgeToArc works
// in single precision, so it is given the segment relative to its start.
struct SegmentArc {
    double cx, cy, r, a0, sweep;  // sweep signed: negative runs clockwise
};

// False means that the segment is to be taken as straight: no bulge, coinciding ends, or an arc
// with values that are not finite. The fields of `arc` may be partly written by then, so they hold
// only after true.
bool ArcOf(const Vertex2& a, const Vertex2& b, double bulge, SegmentArc& arc) {
    if (bulge == 0 || (a.x == b.x && a.y == b.y)) return false;
    const ArcFromBulge f = BulgeToArc(bulge, Vertex2{0, 0}, Vertex2{b.x - a.x, b.y - a.y});
    if (!std::isfinite(f.radius) || !std::isfinite(f.centerX) || !std::isfinite(f.centerY) || !(f.radius > 0))
        return false;
    arc.cx = a.x + f.centerX;
    arc.cy = a.y + f.centerY;
    arc.r = f.radius;
    const double s = (f.endAngle - f.startAngle) * kDegree;
    // BulgeToArc runs counterclockwise; a negative bulge runs from b to a.
    arc.a0 = bulge > 0 ? f.startAngle * kDegree : f.endAngle * kDegree;
    // For example, angles from 0 to 90 degrees with a negative bulge give a0 = 90 degrees and a
    // sweep of -90, so stepping along the sweep still goes from a to b.
    arc.sweep = bulge > 0 ? s : -s;
    return std::isfinite(arc.a0) && std::isfinite(arc.sweep);
}

// NaN, infinite, negative and oversized widths all become 0, which the drawing reads as no width.
float Clean(double w) { return std::isfinite(w) && w > 0 && w <= kUnboundedSize ? float(w) : 0.0f; }

}  // namespace

void mmPolyline2D::ScaleWidths(double f) {
    // The sign is dropped because Clean would turn a negative width into 0: a factor of -2 makes a
    // width of 3 into 6.
    const float k = float(std::fabs(f));
    for (float& w : startWidths) w = Clean(double(w) * k);
    for (float& w : endWidths) w = Clean(double(w) * k);
}

namespace {

// The points of segment i after its first, in drawing units relative to the
// origin: emit(x, y, fraction along, cos, sin of the radius, on an arc).
template <class Emit>
void SegmentPoints(const mmPolyline2D& p, size_t i, float scale, double originX, double originY, Emit&& emit) {
    const Vertex2& a = p.vertices[i];
    const Vertex2& b = p.vertices[i + 1];
    SegmentArc arc;
    if (!ArcOf(a, b, i < p.bulges.size() ? p.bulges[i] : 0.0, arc)) {
        emit(b.x - originX, b.y - originY, 1.0, 0.0, 0.0, false);
        return;
    }
    // The start point is left out, since the caller has already placed it. The last step has
    // fraction 1 and is computed from the arc, so it meets b only up to rounding.
    const int k = CurveSegments(arc.r, scale, std::fabs(arc.sweep), mmPolyline2D::kMaxArcSegments);
    for (int j = 1; j <= k; ++j) {
        const double t = arc.a0 + arc.sweep * j / k;
        const double c = std::cos(t), s = std::sin(t);
        emit(arc.cx + arc.r * c - originX, arc.cy + arc.r * s - originY, double(j) / k, c, s, true);
    }
}

}  // namespace

double mmPolyline2D::WidthAt(size_t i, bool end) const {
    const std::vector<float>& w = end ? endWidths : startWidths;
    return i < w.size() ? double(w[i]) : 0.0;
}

// A width of exactly one pixel is not wide: 0.5 units at scale 2 is still a line. Draw splits its
// segments by the same limit, and the two tests must stay alike.
bool mmPolyline2D::Wide(float scale) const {
    for (size_t i = 0; i + 1 < vertices.size(); ++i)
        if (std::max(WidthAt(i, false), WidthAt(i, true)) * scale > 1.0) return true;
    return false;
}

bool mmPolyline2D::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float scale, double originX,
                                 double originY) const {
    const size_t n = vertices.size();
    if (n == 0) return true;
    // Only the first vertex is added here; each segment then adds its points after its own start,
    // so that shared vertices appear once.
    out.push_back({float(vertices[0].x - originX), float(vertices[0].y - originY)});
    for (size_t i = 0; i + 1 < n; ++i)
        SegmentPoints(*this, i, scale, originX, originY,
                      [&](double x, double y, double, double, double, bool) { out.push_back({float(x), float(y)}); });
    return true;
}

void mmPolyline2D::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    const size_t n = vertices.size();
    if (n == 0) return;
    auto bulgeAt = [&](size_t i) { return i < bulges.size() ? bulges[i] : 0.0; };
    auto widthAt = [&](size_t i, bool end) { return WidthAt(i, end); };
    auto segment = [&](size_t i, auto&& emit) { SegmentPoints(*this, i, scale, originX, originY, emit); };
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    auto vertex = [&](double x, double y) { b.points.push_back({float(x), float(y)}); };
    const Pen pen = LinePen(pass, pass.DrawnWidth(lineWidth), scale);
    if (!Wide(scale)) {
        // The points are never closed off in the buffer, as this stroke takes them as a single
        // polyline.
        AppendOutline(b.points, pass, scale, originX, originY);
        canvas.Stroke(b.points.data(), b.points.size(), false, pen);
        return;
    }

    // Segments no wider than a pixel are lines, one polyline each.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (std::max(widthAt(i, false), widthAt(i, true)) * scale > 1.0) continue;
        const Vertex2& a = vertices[i];
        vertex(a.x - originX, a.y - originY);
        segment(i, [&](double x, double y, double, double, double, bool) { vertex(x, y); });
        b.Close();
    }
    if (!b.ends.empty()) canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, pen);

    // The others are bands, their half width interpolated along them: the
    // pieces of the band of each segment.
    b.Clear();
    // The bands reuse the buffer of the thin segments, so that stroke has to be done before this
    // point.
    BandPieces band(b);
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vertex2& a = vertices[i];
        const Vertex2& e = vertices[i + 1];
        const double w0 = widthAt(i, false), w1 = widthAt(i, true);
        if (std::max(w0, w1) * scale <= 1.0) continue;
        const double dx = e.x - a.x, dy = e.y - a.y, len = std::hypot(dx, dy);
        // Without a length there is no direction to take a normal from, and the division below
        // would fail.
        if (!(len > 0)) continue;
        // Straight: offsets along the segment's normal; arcs: along the radius.
        const double nx = -dy / len, ny = dx / len;
        band.Start();
        SegmentArc arc;
        const bool curved = ArcOf(a, e, bulgeAt(i), arc);
        const double h0 = w0 / 2;
        const double px = a.x - originX, py = a.y - originY;
        // Each pair holds the two edges of the band at one point. A straight segment from (0,0) to
        // (4,0) that starts 2 wide has the normal (0,1) and begins with (0,1) and (0,-1).
        const double ox0 = curved ? std::cos(arc.a0) * h0 : nx * h0, oy0 = curved ? std::sin(arc.a0) * h0 : ny * h0;
        band.Pair({float(px + ox0), float(py + oy0)}, {float(px - ox0), float(py - oy0)});
        segment(i, [&](double x, double y, double f, double c, double s, bool onArc) {
            // A band from 2 to 4 wide has a half width of 1.5 at its middle.
            const double h = (w0 + (w1 - w0) * f) / 2;
            const double ox = onArc ? c * h : nx * h, oy = onArc ? s * h : ny * h;
            band.Pair({float(x + ox), float(y + oy)}, {float(x - ox), float(y - oy)});
        });
    }
    if (!b.ends.empty()) canvas.Fill(b.points.data(), b.ends.data(), b.ends.size(), FillRule::Pieces);
}

void mmPolyline2D::UpdateExtents() {
    // Has to come first: the arcs below only widen the box that the vertices give.
    GenericUpdateExtents();
    Extents& e = extents;
    for (size_t i = 0; i + 1 < vertices.size() && i < bulges.size(); ++i) {
        SegmentArc arc;
        if (!ArcOf(vertices[i], vertices[i + 1], bulges[i], arc)) continue;
        // The angle at which the arc starts when run counterclockwise, whichever way it is drawn.
        const double from = arc.sweep > 0 ? arc.a0 : arc.a0 + arc.sweep;
        const double sweep = std::fabs(arc.sweep);
        // The quarter points the arc passes.
        for (int q = 0; q < 4; ++q) {
            double t = q * (kDegree * 90);
            while (t < from) t += 2 * kPi;
            // For an arc from 45 degrees with a sweep of 90, the quarter at 90 lies 45 past the
            // start and counts. The one at 0 has been moved to 360, which is 315 past it, and is
            // skipped.
            if (t - from > sweep) continue;
            const double x = arc.cx + arc.r * std::cos(t), y = arc.cy + arc.r * std::sin(t);
            e.minX = std::min(e.minX, x);
            e.minY = std::min(e.minY, y);
            e.maxX = std::max(e.maxX, x);
            e.maxY = std::max(e.maxY, y);
        }
    }
}

EntityPtr MakePolylineOfPoints(const std::vector<PolylinePoint>& points, bool closed) {
    bool curved = false, wide = false;
    for (const PolylinePoint& p : points) {
        curved = curved || (std::isfinite(p.bulge) && p.bulge != 0);
        wide = wide || Clean(p.startWidth) > 0 || Clean(p.endWidth) > 0;
    }
    const bool close = closed && !points.empty();
    // Three points make four vertices and three segments when closed, but three vertices and two
    // segments when open; the last point's bulge and widths are then not used.
    const size_t count = points.size() + (close ? 1 : 0);
    std::shared_ptr<mmPolyline> line;
    std::shared_ptr<mmPolyline2D> rich;
    if (curved || wide) {
        // `rich` and `line` share one object, and `rich` stays null for a plain polyline.
        rich = std::make_shared<mmPolyline2D>();
        line = rich;
    } else {
        line = std::make_shared<mmPolyline>();
    }
    line->vertices.reserve(count);
    for (const PolylinePoint& p : points) line->AddVertex(p.x, p.y);
    if (close) line->AddVertex(points.front().x, points.front().y);
    if (rich) {
        // The segment of point i is i -> i + 1; the last point's is the
        // closing one (when closed), and the repeated vertex has none.
        const size_t segments = count == 0 ? 0 : count - 1;
        // Each list is filled only if some point needs it; one left empty reads as zeros.
        if (curved) {
            rich->bulges.assign(segments, 0.0);
            for (size_t i = 0; i < segments; ++i)
                rich->bulges[i] = std::isfinite(points[i].bulge) ? points[i].bulge : 0.0;
        }
        if (wide) {
            rich->startWidths.assign(segments, 0.0f);
            rich->endWidths.assign(segments, 0.0f);
            for (size_t i = 0; i < segments; ++i) {
                rich->startWidths[i] = Clean(points[i].startWidth);
                rich->endWidths[i] = Clean(points[i].endWidth);
            }
        }
    }
    // Comes last because the richer type reads its bulges here to include the arcs.
    line->UpdateExtents();
    return line;
}
