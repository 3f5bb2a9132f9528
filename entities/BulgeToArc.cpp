/*
 * Finds a bulged segment's circle from half its chord and its arc height, then the angles of both
 * ends.
 */
#include "entities/BulgeToArc.h"

#include "entities/Vector3D.h"
#include "render/Angles.h"

#include <cmath>

ArcFromBulge BulgeToArc(double b, const Vertex2& p1, const Vertex2& p2) {
    // Swapping the ends of a clockwise segment leaves only counterclockwise arcs below.
    const Vertex2& first = b < 0 ? p2 : p1;
    const Vertex2& second = b < 0 ? p1 : p2;
    Vector3D p(float(first.x), float(first.y), 0);
    Vector3D q(float(second.x), float(second.y), 0);

    Vector3D c = q - p;
    float h = c.Length() * 0.5f;
    double s = std::fabs(b) * h;
    double r = (double(h) * h + s * s) * 0.5 / s;

    Vector3D m = p + c * 0.5f;
    Vector3D n(-c.y, c.x, 0);
    n.Normalize();
    // Beyond a half circle the centre crosses the chord: h = 1, b = 2 give s = 2, r = 1.25, offset
    // -0.75.
    Vector3D k = m + n * float(r - s);

    double a0 = std::atan2(double(p.y - k.y), double(p.x - k.x));
    double a1 = std::atan2(double(q.y - k.y), double(q.x - k.x));
    if (a0 > a1) a1 += 2 * kPi;

    ArcFromBulge arc;
    arc.centerX = k.x;
    arc.centerY = k.y;
    arc.radius = r;
    arc.startAngle = a0 * 180.0 / kPi;
    arc.endAngle = a1 * 180.0 / kPi;
    return arc;
}
