/*
 * Breaks a polyline into convex pieces in one flat list of points, pushing the running point count
 * to `ends` as a piece closes. Directions and widths are worked out in window pixels; Back turns
 * the resulting offsets into stroke coordinates, where they are added to the polyline's own
 * points. The constructor fixes the inverse and the disc's side count; Append then walks the
 * segments, laying a join before a band and caps at open ends. The pieces overlap instead of
 * tracing an outline.
 */
#include "render/WideStroke.h"

#include <algorithm>
#include <cmath>

WideStroke::WideStroke(const Affine2D& toWindow, float width, LineCap cap, LineJoin join)
    : m_(toWindow), half_(0.5 * double(width)), cap_(cap), join_(join) {
    const double det = m_.a * m_.d - m_.b * m_.c;
    usable_ = std::isfinite(det) && std::fabs(det) > 1e-300 && half_ > 0;
    if (usable_) {
        ia_ = m_.d / det;
        ib_ = -m_.b / det;
        ic_ = -m_.c / det;
        id_ = m_.a / det;
        // Checked again after the division, since a tiny determinant can still overflow the
        // inverse's terms.
        usable_ = std::isfinite(ia_) && std::isfinite(ib_) && std::isfinite(ic_) && std::isfinite(id_);
    }
    // Sides enough that the disc stays within a third of a pixel of round.
    discSides_ = std::clamp(int(std::ceil(3.141592653589793 / std::acos(std::max(0.0, 1 - 0.33 / half_)))), 6, 64);
}

CanvasPoint WideStroke::Back(double wx, double wy) const {
    return {float(ia_ * wx + ic_ * wy), float(ib_ * wx + id_ * wy)};
}

// The side count follows from how far a chord lies inside the circle: at half width 10, pi /
// acos(0.967) is 12.2, so 13 sides.
void WideStroke::Disc(CanvasPoint at, std::vector<CanvasPoint>& points, std::vector<size_t>& ends) const {
    for (int k = 0; k < discSides_; ++k) {
        const double t = 6.283185307179586 * k / discSides_;
        const CanvasPoint o = Back(half_ * std::cos(t), half_ * std::sin(t));
        points.push_back({at.x + o.x, at.y + o.y});
    }
    ends.push_back(points.size());
}

void WideStroke::Join(CanvasPoint at, double px, double py, double ux, double uy, std::vector<CanvasPoint>& points,
                      std::vector<size_t>& ends) const {
    // A join where the stroke turns by more than a third of a pixel at its edge.
    const double cross = px * uy - py * ux;
    // For unit directions the cross product is the sine of the turn: at half width 5 a sine above
    // 0.066 gets a join.
    if (!(half_ * std::fabs(cross) > 0.33)) return;
    if (join_ == LineJoin::Round) {
        Disc(at, points, ends);
        return;
    }
    // The outer side: the right of a left turn, the left of a right turn.
    const double side = cross > 0 ? -1 : 1;
    const double n0x = -py * side, n0y = px * side, n1x = -uy * side, n1y = ux * side;
    auto put = [&](double wx, double wy) {
        const CanvasPoint o = Back(wx, wy);
        points.push_back({at.x + o.x, at.y + o.y});
    };
    put(0, 0);
    put(n0x * half_, n0y * half_);
    // The mitre's tip lies along the normals' mean, 1 / cos(half the turn)
    // half widths out.
    const double mx = n0x + n1x, my = n0y + n1y, m2 = mx * mx + my * my;
    // Going along +x, then +y, the normals are (0, -1) and (1, 0), so m2 is 2, the ratio 1.41 and
    // the tip (half_, -half_). Without the tip the piece is the bevel's triangle.
    if (join_ == LineJoin::Miter && m2 > 0 && 2 / std::sqrt(m2) <= kMiterLimit)
        put(mx * 2 * half_ / m2, my * 2 * half_ / m2);
    put(n1x * half_, n1y * half_);
    ends.push_back(points.size());
}

void WideStroke::Append(const CanvasPoint* p, size_t n, bool closed, std::vector<CanvasPoint>& points,
                        std::vector<size_t>& ends) const {
    // The empty case must leave here, because n - 1 below would wrap round.
    if (!usable_ || n == 0) return;
    // Each segment's direction in window pixels.
    auto direction = [&](const CanvasPoint& a, const CanvasPoint& b, double& ux, double& uy) {
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double wx = m_.a * dx + m_.c * dy, wy = m_.b * dx + m_.d * dy;
        const double len = std::hypot(wx, wy);
        if (!(len > 0) || !std::isfinite(len)) return false;
        ux = wx / len;
        uy = wy / len;
        return true;
    };
    const size_t segments = closed && n > 2 ? n : n - 1;
    if (segments == 0) {
        if (cap_ != LineCap::Butt) Disc(p[0], points, ends);
        return;
    }
    double prevX = 0, prevY = 0;
    bool havePrev = false;
    for (size_t s = 0; s < segments; ++s) {
        const CanvasPoint& a = p[s];
        const CanvasPoint& b = p[(s + 1) % n];
        double ux, uy;
        // A repeated point has no direction and is passed over; the previous direction stays, so
        // in A, B, B, C the join at B still sees both real segments.
        if (!direction(a, b, ux, uy)) continue;
        const bool first = s == 0 && !closed, last = s + 1 == segments && !closed;
        if (havePrev) Join(a, prevX, prevY, ux, uy, points, ends);
        // Square to the segment in the window; under an uneven scale it need not be so in stroke
        // coordinates.
        const CanvasPoint nrm = Back(-uy * half_, ux * half_);
        const CanvasPoint ext = Back(ux * half_, uy * half_);
        CanvasPoint a0 = a, b0 = b;
        if (cap_ == LineCap::Square) {
            if (first) a0 = {a.x - ext.x, a.y - ext.y};
            if (last) b0 = {b.x + ext.x, b.y + ext.y};
        }
        points.push_back({a0.x + nrm.x, a0.y + nrm.y});
        points.push_back({a0.x - nrm.x, a0.y - nrm.y});
        points.push_back({b0.x - nrm.x, b0.y - nrm.y});
        points.push_back({b0.x + nrm.x, b0.y + nrm.y});
        ends.push_back(points.size());
        if (cap_ == LineCap::Round) {
            if (first) Disc(a, points, ends);
            if (last) Disc(b, points, ends);
        }
        prevX = ux;
        prevY = uy;
        havePrev = true;
    }
    // The closing join of a closed polyline.
    if (closed && havePrev && n > 2) {
        double ux, uy;
        // prevX and prevY now hold the last drawn segment's direction; the first segment with a
        // length gives the other side of the join.
        for (size_t s = 0; s < segments; ++s)
            if (direction(p[s], p[(s + 1) % n], ux, uy)) {
                Join(p[s], prevX, prevY, ux, uy, points, ends);
                break;
            }
    }
}
