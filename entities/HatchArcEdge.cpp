/*
 * Turns a clockwise circular boundary arc into a polyline that keeps the boundary's direction.
 */
#include "entities/HatchArcEdge.h"

#include "entities/mmArc.h"
#include "entities/mmPolyline.h"
#include "render/Angles.h"

#include <cmath>
#include <memory>

EntityPtr ClockwiseArcEdge(double centerX, double centerY, double radius, double startDeg, double endDeg) {
    constexpr double kTurn = 2 * kPi, kDeg = kPi / 180;
    if (!std::isfinite(startDeg) || !std::isfinite(endDeg) || !std::isfinite(radius)) return nullptr;
    const double from = mmArc::TameRadians(-startDeg * kDeg);  // where the boundary enters the arc
    double low = mmArc::TameRadians(-endDeg * kDeg);           // the counterclockwise start of the same arc
    // Raising both angles by whole turns leaves high at or above low and the sweep positive. Start
    // 0 and end 90 give high 360 and low 270 degrees, so the points run clockwise from 360 down to
    // 270.
    double high = from;
    while (low < 0) low += kTurn;
    while (high <= 0) high += kTurn;
    while (low > high) high += kTurn;
    const double sweep = high - low;
    auto line = std::make_shared<mmPolyline>();
    line->lineWidth = 1;
    for (int i = 0; i <= 60; ++i) {
        const double a = high - sweep * i / 60;
        line->AddVertex(centerX + radius * std::cos(a), centerY + radius * std::sin(a));
    }
    line->UpdateExtents();
    return line;
}
