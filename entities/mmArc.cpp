/*
 * Turns a centre, a radius and two angles in degrees into points each time the arc is drawn, and
 * keeps a bounding box beside them. SweepOf normalises the angles for both drawing paths: a
 * stroked curve, whose points AppendOutline also supplies to other callers, or a filled band
 * between two radii. The setters refresh the box themselves; code that writes the fields or moves
 * the centre directly has to call UpdateExtents.
 */
#include "entities/mmArc.h"

#include "entities/BandPieces.h"
#include "entities/CurveSegments.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "entities/mmPolyline.h"
#include "render/Canvas.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 2 * kPi;

}  // namespace

// The limit of 10000 radians is about 1592 turns, which bounds the loops that add turns
// afterwards. fmod keeps the sign, so a negative angle still needs those loops.
double mmArc::TameRadians(double a) {
    if (!std::isfinite(a)) return 0;
    if (std::fabs(a) > 10000.0) return std::fmod(a, kTwoPi);
    return a;
}

namespace {

// The arc's centre relative to the origin, start angle and sweep (radians)
// as they are drawn.
struct ArcSweep {
    float cx, cy, r, a0, sweep;
};

// Needs a centre vertex, which callers check. An end of 0 becomes a full turn, so 0 to 0 is a
// whole circle. From 350 to 10 degrees the end is below the start and gains a turn, giving a sweep
// of 20 degrees.
ArcSweep SweepOf(const mmArc& arc, double originX, double originY) {
    ArcSweep s;
    // Subtracting in double before narrowing keeps the precision float would lose on large
    // coordinates.
    s.cx = float(arc.vertices[0].x - originX);
    s.cy = float(arc.vertices[0].y - originY);
    s.r = float(arc.radius);
    double start = mmArc::TameRadians(arc.startAngle * kPi / 180);
    double end = mmArc::TameRadians(arc.endAngle * kPi / 180);
    while (start < 0) start += kTwoPi;
    while (end <= 0) end += kTwoPi;
    s.a0 = float(start);
    float a1 = float(end);
    while (s.a0 > a1) a1 = float(double(a1) + kTwoPi);
    s.sweep = std::fabs(a1 - s.a0);
    return s;
}

}  // namespace

// Appends without clearing, so the caller decides what is already in the list. An arc without a
// centre adds nothing and still returns true.
bool mmArc::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float scale, double originX, double originY) const {
    if (vertices.empty()) return true;
    const ArcSweep s = SweepOf(*this, originX, originY);
    const int n = CurveSegments(radius, scale, s.sweep, 60);
    // n segments take n + 1 points, both ends included. Each angle is worked out from i, so
    // rounding does not build up along the curve.
    for (int i = 0; i <= n; ++i) {
        float a = float(i) * s.sweep / float(n) + s.a0;
        out.push_back({std::cos(a) * s.r + s.cx, std::sin(a) * s.r + s.cy});
    }
    return true;
}

void mmArc::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.empty()) return;
    // The buffer belongs to the pass and is reused between shapes, so it is cleared before points
    // go in.
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    const float width = pass.DrawnWidth(lineWidth);
    // Thin, or dashed at any width: the curve stroked in the line pen (the
    // canvas draws wide dashes square to the curve); solid and wide: a band.
    if (width <= 1 || pass.dashPattern) {
        AppendOutline(b.points, pass, scale, originX, originY);
        canvas.Stroke(b.points.data(), b.points.size(), false, LinePen(pass, width, scale));
        return;
    }

    const ArcSweep s = SweepOf(*this, originX, originY);
    // The width is in pixels; dividing by scale gives drawing units, half on each side. Width 6 at
    // scale 2 and radius 10 gives edges at 11.5 and 8.5.
    const double h = double(width / scale) * 0.5;
    const float outer = float(s.r + h);
    const float inner = float(s.r - h);
    BandPieces band(b);
    // One count serves both edges, so the two points of a pair lie at the same angle.
    const int n = CurveSegments(outer, scale, s.sweep, 60);
    for (int i = 0; i <= n; ++i) {
        float a = float(i) * s.sweep / float(n) + s.a0;
        float c = std::cos(a), sn = std::sin(a);
        band.Pair({c * outer + s.cx, sn * outer + s.cy}, {c * inner + s.cx, sn * inner + s.cy});
    }
    canvas.Fill(b.points.data(), b.ends.data(), b.ends.size(), FillRule::Pieces);
}

void mmArc::UpdateExtents() {
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    if (vertices.empty()) {
        extents = e;
        return;
    }
    // The end points take the angles as given, brought into [0, 2 pi) unless
    // below -10000 radians or not finite (then 0).
    double a0 = startAngle * kPi / 180;
    double a1 = endAngle * kPi / 180;
    if (a0 < -10000 || !std::isfinite(a0)) a0 = 0;
    if (a1 < -10000 || !std::isfinite(a1)) a1 = 0;
    while (a0 < 0) a0 += kTwoPi;
    while (a1 < 0) a1 += kTwoPi;
    const double cx = vertices[0].x, cy = vertices[0].y, r = radius;
    // Ordered counterclockwise from 0 degrees, so entry k % 4 lies at 90 * k degrees.
    const Vertex2 quadrant[4] = {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
    double s = startAngle, en = endAngle;
    // Written as a negated range so that NaN, which fails both comparisons, also becomes 0.
    if (!(s >= -360 && s <= 360)) s = 0;
    if (!(en >= -360 && en <= 360)) en = 0;
    while (s < 0) s += 360;
    while (en < 0) en += 360;
    if (s > en) en += 360;

    auto take = [&e](const Vertex2& p) {
        e.minX = std::min(e.minX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxX = std::max(e.maxX, p.x);
        e.maxY = std::max(e.maxY, p.y);
    };
    take({cx + r * std::cos(a0), cy + r * std::sin(a0)});
    take({cx + r * std::cos(a1), cy + r * std::sin(a1)});
    const int q = s < 90 ? 0 : s < 180 ? 1 : s < 270 ? 2 : 3;
    // Starts at the first quadrant point after the start angle; one exactly at the start is
    // covered by the end points. From 300 to 30 degrees, en is 390 and q is 3: k = 4 (360) takes
    // the rightmost point, k = 5 (450) stops.
    for (int k = q + 1, taken = 0; taken < 4 && 90.0 * k <= en; ++k, ++taken) take(quadrant[k % 4]);
    extents = e;
}

void mmArc::SetRadius(double r) {
    radius = r;
    UpdateExtents();
}

void mmArc::SetStartAngle(double degrees) {
    startAngle = degrees;
    UpdateExtents();
}

void mmArc::SetEndAngle(double degrees) {
    endAngle = degrees;
    UpdateExtents();
}
