/*
 * Derives the chord count from the largest angle whose chord stays within the tolerance.
 */
#include "entities/CurveSegments.h"

#include <algorithm>
#include <cmath>

int CurveSegments(double radius, double scale, double sweep, int most) {
    const double pixels = std::fabs(radius) * scale;
    if (!(pixels > 0) || !std::isfinite(pixels) || !(std::fabs(sweep) > 0) || !std::isfinite(sweep)) return most;
    // A chord of angle a lies r (1 - cos(a / 2)) inside its arc.
    constexpr double kTolerance = 0.25;
    // At a radius of 100 pixels c is 0.9975 and the angle about 0.1414, so a full circle takes 45
    // chords.
    const double c = 1.0 - kTolerance / pixels;
    if (c <= 0) return std::min(most, 1);
    const double angle = 2.0 * std::acos(c);
    const double n = std::ceil(std::fabs(sweep) / angle);
    // Clamped while still a double, since a huge count would overflow int.
    return int(std::clamp(n, 1.0, double(most)));
}
