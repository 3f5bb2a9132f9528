/*
 * Brings entities given in the coordinates of an extrusion direction into the plan, the world's x
 * and y. Set must come first: it builds the frame of two axes and the normal that the other
 * methods project with. Points go through ToPlan and directions through AngleToPlan, while circles
 * and arcs become ellipses, because a tilted circle is no longer round. A mirroring frame cannot
 * be expressed by a rotation alone, so texts are flagged backwards and blocks get a negated x
 * scale, each with half a turn added.
 */
#include "entities/ObjectCoordinates.h"

#include "entities/TextPlacement.h"
#include "entities/mmArc.h"
#include "entities/mmEllipse.h"
#include "entities/mmHatch.h"
#include "entities/mmSpline.h"
#include "render/Angles.h"

#include <cmath>
#include <utility>

bool ObjectCoordinates::Set(double nx, double ny, double nz) {
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A zero or non-finite extrusion resets the object to its default state, so no axes of an
    // earlier call survive.
    if (!std::isfinite(len) || !(len > 0)) {
        *this = ObjectCoordinates();
        return false;
    }
    nx /= len;
    ny /= len;
    nz /= len;
    n_[0] = nx, n_[1] = ny, n_[2] = nz;
    plain_ = nx == 0 && ny == 0 && nz > 0;
    // The arbitrary axis rule: x is the world's y (near the poles) or z
    // crossed with the extrusion; y completes the frame.
    double x[3];
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        x[0] = nz, x[1] = 0, x[2] = -nx;
    } else {
        x[0] = -ny, x[1] = nx, x[2] = 0;
    }
    const double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& v : x) v /= xl;
    // The extrusion crossed with x; both are perpendicular unit vectors, so y needs no scaling.
    // Extrusion (0, 0, -1) gives x = (-1, 0, 0) and y = (0, 1, 0), which takes the point (3, 2) to
    // (-3, 2).
    const double y[3] = {ny * x[2] - nz * x[1], nz * x[0] - nx * x[2], nx * x[1] - ny * x[0]};
    for (int i = 0; i < 3; ++i) {
        ax_[i] = x[i];
        ay_[i] = y[i];
    }
    return true;
}

Vertex2 ObjectCoordinates::ToPlan(double x, double y, double z) const {
    // The world's z is left out, yet the z given still counts: under a tilted extrusion it shifts
    // the point sideways.
    return Vertex2{x * ax_[0] + y * ay_[0] + z * n_[0], x * ax_[1] + y * ay_[1] + z * n_[1]};
}

std::shared_ptr<mmEllipse> ObjectCoordinates::Circle(double cx, double cy, double cz, double radius, double start,
                                                     double end) const {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(cz) || !std::isfinite(radius) ||
        !(radius > 0) || !std::isfinite(start) || !std::isfinite(end))
        return nullptr;
    auto e = std::make_shared<mmEllipse>();
    const Vertex2 c = ToPlan(cx, cy, cz);
    e->AddVertex(c.x, c.y);
    // The projected frame axes, scaled by the radius, serve as the ellipse's axes, so the start
    // and end parameters carry over unchanged.
    e->majorX = radius * ax_[0];
    e->majorY = radius * ax_[1];
    e->minorX = radius * ay_[0];
    e->minorY = radius * ay_[1];
    e->startParam = start;
    e->endParam = end;
    e->UpdateExtents();
    return e;
}

namespace {

constexpr double kDegree = kPi / 180;

}  // namespace

double ObjectCoordinates::AngleToPlan(double degrees) const {
    if (plain_ || !std::isfinite(degrees)) return degrees;
    const double t = degrees * kDegree;
    const Vertex2 d = ToPlan(std::cos(t), std::sin(t));
    // A direction seen end-on projects to almost nothing and has no angle in the plan, so the
    // given one is kept.
    if (!(std::hypot(d.x, d.y) > 1e-12)) return degrees;
    return std::atan2(d.y, d.x) / kDegree;
}

void ObjectCoordinates::ToPlan(TextPlacement& p, double elevation) const {
    if (plain_) return;
    if (!std::isfinite(elevation)) elevation = 0;
    const Vertex2 insert = ToPlan(p.insertX, p.insertY, elevation);
    const Vertex2 align = ToPlan(p.alignX, p.alignY, elevation);
    p.insertX = insert.x, p.insertY = insert.y;
    p.alignX = align.x, p.alignY = align.y;
    const double along = AngleToPlan(p.rotationDegrees);
    if (!Mirrored()) {
        p.rotationDegrees = along;
        return;
    }
    // The mirror of a text turned by r is the backwards text turned by
    // r + 180 from where its glyphs now run.
    p.generation ^= 2;
    // Under extrusion (0, 0, -1) a rotation of 0 maps to 180 and ends as 360: level text, drawn
    // backwards.
    p.rotationDegrees = along + 180;
    if ((p.horizontal == 3 || p.horizontal == 5) && p.hasAlignment) {
        // The added half turn reverses the direction between the two points, so they trade places
        // to agree with it.
        std::swap(p.insertX, p.alignX);
        std::swap(p.insertY, p.alignY);
    }
}

double ObjectCoordinates::MTextRotation(double dx, double dy, double rotationDegrees, bool& backwards) const {
    backwards = Mirrored();
    double along = AngleToPlan(rotationDegrees);
    // A usable direction vector wins over the rotation and is taken as already in the plan: it is
    // not projected.
    if (std::isfinite(dx) && std::isfinite(dy) && (dx != 0 || dy != 0)) along = std::atan2(dy, dx) / kDegree;
    // A mirrored text runs backwards: its glyphs run opposite its rotation.
    return backwards ? along + 180 : along;
}

BlockPlacement ObjectCoordinates::ToPlan(double x, double y, double z, double xScale, double yScale,
                                         double rotationDegrees, double columnSpacing, double rowSpacing) const {
    BlockPlacement b;
    const Vertex2 at = plain_ ? Vertex2{x, y} : ToPlan(x, y, z);
    b.x = at.x, b.y = at.y;
    b.xScale = xScale, b.yScale = yScale;
    b.rowSpacing = rowSpacing;
    b.columnSpacing = columnSpacing;
    b.rotationDegrees = AngleToPlan(rotationDegrees);
    if (!plain_ && Mirrored()) {
        // The half turn and the negated x scale cancel along x, leaving only y flipped relative to
        // the turned block. Column spacing runs along that turned x, so its sign changes as well.
        b.rotationDegrees += 180;
        b.xScale = -xScale;
        b.columnSpacing = -columnSpacing;
    }
    return b;
}

void ObjectCoordinates::ToPlan(mmHatch& hatch, double elevation) const {
    if (plain_) return;
    if (!std::isfinite(elevation)) elevation = 0;
    const double a = ax_[0], b = ay_[0], c = ax_[1], d = ay_[1];
    // The elevation's shift in the plan, the same for the whole hatch; it is zero when the
    // extrusion is vertical.
    const double ex = elevation * n_[0], ey = elevation * n_[1];
    for (mmHatch::Loop& loop : hatch.loops) {
        for (EntityPtr& edge : loop) {
            if (edge->type == TypeCode::Arc) {
                // Seen through a mirror or a tilt, an arc is an elliptic arc
                // of the same parameters.
                const mmArc& arc = static_cast<const mmArc&>(*edge);
                if (edge->vertices.empty()) continue;
                auto e = std::make_shared<mmEllipse>();
                e->CopyCommonProperties(arc);
                const Vertex2 centre = ToPlan(arc.vertices[0].x, arc.vertices[0].y, elevation);
                e->AddVertex(centre.x, centre.y);
                e->majorX = arc.radius * a, e->majorY = arc.radius * c;
                e->minorX = arc.radius * b, e->minorY = arc.radius * d;
                e->startParam = arc.startAngle * kDegree;
                e->endParam = arc.endAngle * kDegree;
                e->UpdateExtents();
                edge = e;
                continue;
            }
            for (Vertex2& v : edge->vertices) v = ToPlan(v.x, v.y, elevation);
            // Axes are directions and take only the matrix, whereas spline controls are points and
            // need the shift too.
            if (edge->type == TypeCode::Ellipse) static_cast<mmEllipse&>(*edge).TransformAxes(a, b, c, d);
            if (edge->type == TypeCode::Spline) static_cast<mmSpline&>(*edge).TransformControls(a, b, c, d, ex, ey);
            edge->UpdateExtents();
        }
    }
    // The matrix comes first: translating before it would send the shift through the matrix as
    // well and part the pattern from the edges.
    hatch.pattern.Transform(a, b, c, d);
    hatch.pattern.Translate(ex, ey);
}
