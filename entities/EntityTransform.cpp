#include "entities/EntityTransform.h"

#include "entities/mmArc.h"
#include "entities/mmBlockRef.h"
#include "entities/mmCircle.h"
#include "entities/mmHatch.h"
#include "entities/mmSpline.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

void FinishEntity(mmObject& e) {
    e.UpdateGrips();
    e.UpdateExtents();
}

}  // namespace

void TranslateEntity(mmObject& e, double dx, double dy) {
    for (Vertex2& v : e.vertices) v = Vertex2{v.x + dx, v.y + dy};
    for (Vertex2& g : e.grips) g = Vertex2{g.x + dx, g.y + dy};
    if (auto* spline = dynamic_cast<mmSpline*>(&e)) spline->TransformControls(1, 0, 0, 1, dx, dy);
}

void ScaleEntity(mmObject& e, double fx, double fy, const GlyphCache* glyphs) {
    if (auto* hatch = dynamic_cast<mmHatch*>(&e)) {
        hatch->ScaleBoundary(fx, fy);
        return;
    }
    for (Vertex2& v : e.vertices) v = Vertex2{fx * v.x, fy * v.y};
    if (auto* ref = dynamic_cast<mmBlockRef*>(&e)) {
        ref->Scale(fx, fy, true);
    } else if (auto* circle = dynamic_cast<mmCircle*>(&e)) {
        circle->radius *= std::fabs(fy);
    } else if (auto* arc = dynamic_cast<mmArc*>(&e)) {
        arc->radius *= std::fabs(fy);
        const double s = arc->startAngle, t = arc->endAngle;
        if (fx < 0 && fy < 0) {
            arc->startAngle = s + 180;
            arc->endAngle = t + 180;
        } else if (fx < 0) {  // mirrored about the y axis
            arc->startAngle = 180 - t;
            arc->endAngle = 180 - s;
        } else if (fy < 0) {  // mirrored about the x axis
            arc->startAngle = -t;
            arc->endAngle = -s;
        }
    } else if (auto* spline = dynamic_cast<mmSpline*>(&e)) {
        spline->TransformControls(fx, 0, 0, fy, 0, 0);
    }
    FinishEntity(e);
}

void RotateEntity(mmObject& e, double degrees, const GlyphCache* glyphs) {
    if (auto* hatch = dynamic_cast<mmHatch*>(&e)) {
        hatch->RotateBoundary(degrees);
        return;
    }
    const double a = degrees * kPi / 180;
    const double c = std::cos(a), s = std::sin(a);
    for (Vertex2& v : e.vertices) v = Vertex2{c * v.x - s * v.y, s * v.x + c * v.y};
    if (auto* ref = dynamic_cast<mmBlockRef*>(&e)) {
        ref->Rotate(degrees, true);
    } else if (auto* arc = dynamic_cast<mmArc*>(&e)) {
        arc->startAngle += degrees;
        arc->endAngle += degrees;
    } else if (auto* spline = dynamic_cast<mmSpline*>(&e)) {
        spline->TransformControls(c, -s, s, c, 0, 0);
    }
    FinishEntity(e);
}
