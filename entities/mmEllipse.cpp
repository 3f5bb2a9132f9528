#include "entities/mmEllipse.h"

#include "entities/BandPieces.h"
#include "entities/CurveSegments.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "entities/mmArc.h"
#include "render/Canvas.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr double kTwoPi = 2 * kPi;
constexpr double kDegree = kPi / 180;

bool Finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// The loops move by one turn at a time, so both angles go through TameRadians first. A range
// across zero works because the end is lifted past the start: 350 to 10 degrees becomes 350 to
// 370, a sweep of 20.
void mmEllipse::Sweep(double& start, double& sweep) const {
    start = mmArc::TameRadians(startParam);
    double end = mmArc::TameRadians(endParam);
    while (start < 0) start += kTwoPi;
    while (start >= kTwoPi) start -= kTwoPi;
    while (end < start) end += kTwoPi;
    sweep = std::min(end - start, kTwoPi);
    if (!(sweep > 1e-12)) sweep = kTwoPi;  // equal ends: the whole ellipse
}

Vertex2 mmEllipse::PointAt(double t) const {
    const double c = std::cos(t), s = std::sin(t);
    const double cx = vertices.empty() ? 0 : vertices[0].x, cy = vertices.empty() ? 0 : vertices[0].y;
    return Vertex2{cx + c * majorX + s * minorX, cy + c * majorY + s * minorY};
}

// All four products are taken before any member is written, since the new majorY still needs the
// old majorX. A mirror needs no swap of the parameters: each t still gives the image of the same
// point. The centre and the box are left to the caller.
void mmEllipse::TransformAxes(double a, double b, double c, double d) {
    const double mx = a * majorX + b * majorY, my = c * majorX + d * majorY;
    const double nx = a * minorX + b * minorY, ny = c * minorX + d * minorY;
    majorX = mx;
    majorY = my;
    minorX = nx;
    minorY = ny;
}

namespace {

// The points of the drawn curve and their tangents, relative to the origin.
struct EllipseSteps {
    double start, sweep, cx, cy;
    int n;
    void At(const mmEllipse& e, int i, double& x, double& y, double& tx, double& ty) const {
        // Computed from the index rather than by adding steps, so rounding does not build up and i
        // = n lands on the end of the sweep. n must not be 0.
        const double t = start + sweep * i / n;
        const double c = std::cos(t), s = std::sin(t);
        x = cx + c * e.majorX + s * e.minorX;
        y = cy + c * e.majorY + s * e.minorY;
        tx = -s * e.majorX + c * e.minorX;
        ty = -s * e.majorY + c * e.minorY;
    }
};

// Reads vertices[0] unchecked, so callers return early on an empty vertex list. The origin is
// subtracted in double, before the points are narrowed to float.
EllipseSteps StepsOf(const mmEllipse& e, float scale, double originX, double originY) {
    EllipseSteps st;
    e.Sweep(st.start, st.sweep);
    st.cx = e.vertices[0].x - originX;
    st.cy = e.vertices[0].y - originY;
    const double longest = std::max(std::hypot(e.majorX, e.majorY), std::hypot(e.minorX, e.minorY));
    st.n = CurveSegments(longest, scale, st.sweep, mmEllipse::kMaxSegments);
    return st;
}

}  // namespace

bool mmEllipse::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float scale, double originX,
                              double originY) const {
    if (vertices.empty()) return true;
    const EllipseSteps st = StepsOf(*this, scale, originX, originY);
    double x, y, tx, ty;
    for (int i = 0; i <= st.n; ++i) {
        st.At(*this, i, x, y, tx, ty);
        out.push_back({float(x), float(y)});
    }
    return true;
}

void mmEllipse::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.empty()) return;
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
    // A band of the line width around the curve, along its normals.
    const EllipseSteps st = StepsOf(*this, scale, originX, originY);
    const double h = double(width) / scale * 0.5;
    BandPieces band(b);
    double x, y, tx, ty;
    for (int i = 0; i <= st.n; ++i) {
        st.At(*this, i, x, y, tx, ty);
        const double len = std::hypot(tx, ty);
        const double ox = len > 0 ? ty / len * h : 0, oy = len > 0 ? -tx / len * h : 0;
        band.Pair({float(x + ox), float(y + oy)}, {float(x - ox), float(y - oy)});
    }
    canvas.Fill(b.points.data(), b.ends.data(), b.ends.size(), FillRule::Pieces);
}

void mmEllipse::UpdateExtents() {
    Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    if (vertices.empty()) {
        extents = e;
        return;
    }
    auto take = [&e](const Vertex2& p) {
        e.minX = std::min(e.minX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxX = std::max(e.maxX, p.x);
        e.maxY = std::max(e.maxY, p.y);
    };
    double start, sweep;
    Sweep(start, sweep);
    take(PointAt(start));
    take(PointAt(start + sweep));
    // x and y are extreme where their derivatives vanish: at atan2(minor, major)
    // of that coordinate and half a turn from it.
    for (double base : {std::atan2(minorX, majorX), std::atan2(minorY, majorY)}) {
        // Each candidate is shifted into the turn beginning at start, then counts only if the
        // sweep reaches it. With major (3, 0), minor (0, 1) and a sweep from 0 to pi, y peaks at
        // pi/2, but its low at 3 pi/2 is skipped, so the box keeps y from 0 to 1.
        for (int k = 0; k < 2; ++k) {
            double t = base + k * kTwoPi / 2;
            while (t < start) t += kTwoPi;
            while (t >= start + kTwoPi) t -= kTwoPi;
            if (t <= start + sweep) take(PointAt(t));
        }
    }
    extents = e;
}

std::shared_ptr<mmEllipse> MakeEllipse(double centerX, double centerY, double majorX, double majorY, double majorZ,
                                       double normalX, double normalY, double normalZ, double ratio,
                                       double startParam, double endParam, bool* normalised) {
    if (normalised) *normalised = false;
    if (!Finite({centerX, centerY, majorX, majorY, majorZ, normalX, normalY, normalZ, ratio, startParam, endParam}))
        return nullptr;
    if (!(ratio > 0)) return nullptr;
    const double n = std::sqrt(normalX * normalX + normalY * normalY + normalZ * normalZ);
    const double major = std::sqrt(majorX * majorX + majorY * majorY + majorZ * majorZ);
    if (!(n > 0) || !std::isfinite(n) || !(major > 0) || !std::isfinite(major)) return nullptr;
    const double nx = normalX / n, ny = normalY / n, nz = normalZ / n;
    // Writers round the ratio of a circle-like ellipse a little above 1.
    if (ratio > 1.000001) {
        // The minor axis (extrusion x major, at the ratio) becomes the major
        // one and the old major the new minor reversed; c' = s and s' = -c
        // keep every point where it was at t - pi/2.
        const double mx = ratio * (ny * majorZ - nz * majorY);
        const double my = ratio * (nz * majorX - nx * majorZ);
        const double mz = ratio * (nx * majorY - ny * majorX);
        if (!Finite({mx, my, mz})) return nullptr;
        majorX = mx;
        majorY = my;
        majorZ = mz;
        ratio = 1 / ratio;
        startParam -= kTwoPi / 4;
        endParam -= kTwoPi / 4;
        if (normalised) *normalised = true;
    }
    auto e = std::make_shared<mmEllipse>();
    e->AddVertex(centerX, centerY);
    e->majorX = majorX;
    e->majorY = majorY;
    // The minor axis: the extrusion crossed with the major axis, at the ratio.
    e->minorX = ratio * (ny * majorZ - nz * majorY);
    e->minorY = ratio * (nz * majorX - nx * majorZ);
    if (!Finite({e->minorX, e->minorY})) return nullptr;
    e->startParam = mmArc::TameRadians(startParam);
    e->endParam = mmArc::TameRadians(endParam);
    e->UpdateExtents();
    return e;
}

std::shared_ptr<mmEllipse> MakeEllipseEdge(double centerX, double centerY, double majorX, double majorY, double ratio,
                                           double startDeg, double endDeg, bool counterclockwise) {
    if (!Finite({startDeg, endDeg})) return nullptr;
    // Seen along -z the minor axis is reversed: the clockwise run.
    auto e = MakeEllipse(centerX, centerY, majorX, majorY, 0, 0, 0, counterclockwise ? 1 : -1, ratio,
                         mmArc::TameRadians(startDeg * kDegree), mmArc::TameRadians(endDeg * kDegree));
    if (!e) return nullptr;
    e->lineWidth = 1;
    return e;
}
