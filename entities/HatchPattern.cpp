/*
 * Keeps the line families of a hatch pattern and cuts them into segments for a view box. Add
 * admits only families whose lines lie apart, since AppendLines divides by that spacing to find
 * the lines that meet the box. Transform and Translate change the stored families in place, so
 * they must run before the segments are made. AppendLines first tests the spacing of all families
 * at the current scale and only then appends, so a refusal leaves both output arrays untouched.
 */
#include "entities/HatchPattern.h"

#include "render/Canvas.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegree = kPi / 180;

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

void HatchPattern::Add(const HatchPatternLine& in) {
    if (lines.size() >= kMaxLines) return;
    if (!Finite(in.angle) || !Finite(in.baseX) || !Finite(in.baseY) || !Finite(in.offsetX) || !Finite(in.offsetY))
        return;
    HatchPatternLine l = in;
    // Cut before the finiteness test, so a bad value past the limit does not cost the family.
    if (l.dashes.size() > kMaxDashes) l.dashes.resize(kMaxDashes);
    double period = 0;
    for (double d : l.dashes) {
        if (!Finite(d)) return;
        period += std::fabs(d);
    }
    // Elements that are all zero have no length to repeat by, so the family becomes continuous.
    if (!(period > 0)) l.dashes.clear();
    const double a = l.angle * kDegree;
    // The part of the offset perpendicular to the lines. At angle 0 an offset of (5, 2) gives 2:
    // neighbours lie 2 apart and are shifted 5 along themselves.
    const double across = -std::sin(a) * l.offsetX + std::cos(a) * l.offsetY;
    if (!(std::fabs(across) > 0)) return;
    lines.push_back(std::move(l));
}

void HatchPattern::Transform(double a, double b, double c, double d) {
    for (HatchPatternLine& l : lines) {
        const double bx = a * l.baseX + b * l.baseY, by = c * l.baseX + d * l.baseY;
        const double ox = a * l.offsetX + b * l.offsetY, oy = c * l.offsetX + d * l.offsetY;
        const double t = l.angle * kDegree;
        const double ux = std::cos(t), uy = std::sin(t);
        // The unit direction is mapped rather than the angle, as unequal scales turn and stretch
        // each direction differently. With a = 2, d = 1 and b = c = 0, a family at angle 0 keeps
        // its angle and its dashes double.
        const double dx = a * ux + b * uy, dy = c * ux + d * uy;
        const double stretch = std::hypot(dx, dy);
        l.baseX = bx;
        l.baseY = by;
        l.offsetX = ox;
        l.offsetY = oy;
        l.angle = std::atan2(dy, dx) / kDegree;
        for (double& e : l.dashes) e *= stretch;
    }
}

void HatchPattern::Translate(double dx, double dy) {
    for (HatchPatternLine& l : lines) {
        l.baseX += dx;
        l.baseY += dy;
    }
}

bool HatchPattern::AppendLines(std::vector<CanvasPoint>& points, std::vector<size_t>& ends, double minX, double minY,
                               double maxX, double maxY, double scale, double ox, double oy) const {
    // Every family must be a pixel apart or more.
    for (const HatchPatternLine& l : lines) {
        const double a = l.angle * kDegree;
        const double across = -std::sin(a) * l.offsetX + std::cos(a) * l.offsetY;
        // Written as a negated comparison so that NaN, or a spacing that Transform flattened to
        // zero, is refused too.
        if (!(std::fabs(across) * scale >= 1.0)) return false;
    }
    const double cornersX[4] = {minX, maxX, maxX, minX}, cornersY[4] = {minY, minY, maxY, maxY};
    uint32_t segments = 0;
    for (const HatchPatternLine& l : lines) {
        const double a = l.angle * kDegree;
        const double ux = std::cos(a), uy = std::sin(a);
        const double nx = -uy, ny = ux;
        const double across = nx * l.offsetX + ny * l.offsetY;
        // The range of k whose line crosses the box.
        double sMin = HUGE_VAL, sMax = -HUGE_VAL;
        for (int i = 0; i < 4; ++i) {
            const double s = nx * (cornersX[i] - l.baseX) + ny * (cornersY[i] - l.baseY);
            sMin = std::min(sMin, s);
            sMax = std::max(sMax, s);
        }
        // Corner distances from 1 to 7 at spacing 2 give k from 1 to 3. A negative spacing
        // reverses the bounds, hence the swap.
        double k0 = std::ceil(sMin / across), k1 = std::floor(sMax / across);
        if (k0 > k1) std::swap(k0, k1);
        double period = 0;
        for (double d : l.dashes) period += std::fabs(d);
        const bool dashed = period * scale >= 2.0;
        // k is a double because the bounds can exceed an integer's range. Past 2^53 adding 1 no
        // longer changes it, and then the segment count is what ends the loop.
        for (double k = k0; k <= k1 && segments < kMaxSegments; k += 1) {
            ++segments;  // each line counts, inside the box or not
            // The line through p along u, and its stretch inside the box.
            double px = l.baseX + k * l.offsetX, py = l.baseY + k * l.offsetY;
            double tMin = HUGE_VAL, tMax = -HUGE_VAL;
            for (int i = 0; i < 4; ++i) {
                const double t = ux * (cornersX[i] - px) + uy * (cornersY[i] - py);
                tMin = std::min(tMin, t);
                tMax = std::max(tMax, t);
            }
            auto emit = [&](double t0, double t1) {
                // The origin is subtracted in double, before the cast, so large coordinates keep
                // their fine digits.
                points.push_back({float(px + ux * t0 - ox), float(py + uy * t0 - oy)});
                points.push_back({float(px + ux * t1 - ox), float(py + uy * t1 - oy)});
                ends.push_back(points.size());
            };
            if (!dashed) {
                emit(tMin, tMax);
                ++segments;
                continue;
            }
            // The dashes start at the line's own point (the offsets shift it
            // along too) and repeat with the period: counted from the whole
            // period before the box, so t stays small.
            const double start = std::floor(tMin / period) * period;
            px += ux * start;
            py += uy * start;
            tMin -= start;
            tMax -= start;
            // One pixel long at any scale: 0.25 units at 4 pixels per unit.
            const double dot = 1.0 / scale;
            double t = 0;
            while (t < tMax && segments < kMaxSegments) {
                for (double d : l.dashes) {
                    ++segments;  // gaps count too
                    const double len = std::fabs(d);
                    if (d > 0) {
                        const double t0 = std::max(t, tMin), t1 = std::min(t + len, tMax);
                        if (t1 > t0) emit(t0, t1);
                    } else if (d == 0 && t >= tMin && t <= tMax) {
                        emit(t, t + dot);
                    }
                    t += len;
                    if (t >= tMax) break;
                }
            }
        }
    }
    return true;
}
