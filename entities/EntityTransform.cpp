/*
 * Scales and turns an entity about the origin, or shifts it, in place. Each function first hands
 * classes with a transform of their own to that method and returns, then maps the vertices of the
 * rest, and after them the fields that vertices do not carry, such as radii, angles, axes and
 * control points. Scaling and turning end in FinishEntity, which rebuilds grips and extents from
 * the final values; a shift moves the grips itself and leaves the extents alone.
 */
#include "entities/EntityTransform.h"

#include "entities/mmArc.h"
#include "entities/mmBlockRef.h"
#include "entities/mmCircle.h"
#include "entities/mmDimension.h"
#include "entities/mmEllipse.h"
#include "entities/mmHatch.h"
#include "entities/mmMText.h"
#include "entities/mmPolyline2D.h"
#include "entities/mmSpline.h"
#include "entities/mmText.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// The entity as its class, by its type code (each class sets its own).
template <class T>
T* As(mmObject& e, uint32_t code) {
    // Only the code is compared, so a class that shares its code with another needs a further
    // test, as mmPolyline2D gets in ScaleEntity.
    return e.type == code ? static_cast<T*>(&e) : nullptr;
}

void FinishEntity(mmObject& e) {
    e.UpdateGrips();
    e.UpdateExtents();
}

}  // namespace

void TranslateEntity(mmObject& e, double dx, double dy) {
    if (auto* dim = As<mmDimension>(e, TypeCode::Dimension)) {
        dim->TransformPoints(1, 0, 0, 1, dx, dy, 0);
        return;
    }
    for (Vertex2& v : e.vertices) v = Vertex2{v.x + dx, v.y + dy};
    for (Vertex2& g : e.grips) g = Vertex2{g.x + dx, g.y + dy};
    // The control points are held apart from the vertices; left out, they would still describe the
    // curve at its old place.
    if (auto* spline = As<mmSpline>(e, TypeCode::Spline)) spline->TransformControls(1, 0, 0, 1, dx, dy);
}

void ScaleEntity(mmObject& e, double fx, double fy, const GlyphCache* glyphs) {
    if (auto* hatch = As<mmHatch>(e, TypeCode::Hatch)) {
        hatch->ScaleBoundary(fx, fy);
        return;
    }
    if (auto* dim = As<mmDimension>(e, TypeCode::Dimension)) {
        dim->TransformPoints(fx, 0, 0, fy, 0, 0, 0, std::fabs(fy), glyphs);
        return;
    }
    for (Vertex2& v : e.vertices) v = Vertex2{fx * v.x, fy * v.y};
    if (auto* ref = As<mmBlockRef>(e, TypeCode::BlockRef)) {
        ref->Scale(fx, fy, true);
    } else if (auto* circle = As<mmCircle>(e, TypeCode::Circle)) {
        // The radius follows fy alone and without its sign, so mirroring keeps the sign of the
        // radius; fx moves only the centre.
        circle->radius *= std::fabs(fy);
    } else if (auto* arc = As<mmArc>(e, TypeCode::Arc)) {
        arc->radius *= std::fabs(fy);
        const double s = arc->startAngle, t = arc->endAngle;
        // Two negative factors make a half turn, which keeps the direction of the arc: 0 to 90
        // becomes 180 to 270.
        if (fx < 0 && fy < 0) {
            arc->startAngle = s + 180;
            arc->endAngle = t + 180;
        } else if (fx < 0) {  // mirrored about the y axis
            // A mirror reverses the arc, so the old end becomes the new start to keep it
            // counterclockwise: 30 to 60 becomes 120 to 150.
            arc->startAngle = 180 - t;
            arc->endAngle = 180 - s;
        } else if (fy < 0) {  // mirrored about the x axis
            arc->startAngle = -t;
            arc->endAngle = -s;
        }
    } else if (auto* ellipse = As<mmEllipse>(e, TypeCode::Ellipse)) {
        ellipse->TransformAxes(fx, 0, 0, fy);
    } else if (auto* curved = e.type == TypeCode::Polyline ? dynamic_cast<mmPolyline2D*>(&e) : nullptr) {
        // A bulge's sign tells which way its arc bends, so it flips only when exactly one factor
        // is negative.
        if ((fx < 0) != (fy < 0)) curved->MirrorBulges();
        curved->ScaleWidths(fy);
    } else if (auto* spline = As<mmSpline>(e, TypeCode::Spline)) {
        spline->TransformControls(fx, 0, 0, fy, 0, 0);
    } else if (auto* text = As<mmText>(e, TypeCode::Text)) {
        text->height *= std::fabs(fy);
        // Without glyphs only the height changes, and the characters are not laid out again.
        if (glyphs) {
            text->SetHeight(text->height, *glyphs);
            text->UpdateGrips();
            text->Layout(*glyphs);
        }
    } else if (auto* mtext = As<mmMText>(e, TypeCode::MText)) {
        mtext->height *= std::fabs(fy);
        if (glyphs) {
            mtext->SetText(mtext->text, *glyphs);
            mtext->UpdateGrips();
            mtext->Layout(*glyphs);
        }
    }
    FinishEntity(e);
}

void RotateEntity(mmObject& e, double degrees, const GlyphCache* glyphs) {
    if (auto* hatch = As<mmHatch>(e, TypeCode::Hatch)) {
        hatch->RotateBoundary(degrees);
        return;
    }
    const double a = degrees * kPi / 180;
    const double c = std::cos(a), s = std::sin(a);
    if (auto* dim = As<mmDimension>(e, TypeCode::Dimension)) {
        dim->TransformPoints(c, -s, s, c, 0, 0, degrees, 1, glyphs);
        return;
    }
    for (Vertex2& v : e.vertices) v = Vertex2{c * v.x - s * v.y, s * v.x + c * v.y};
    if (auto* ref = As<mmBlockRef>(e, TypeCode::BlockRef)) {
        ref->Rotate(degrees, true);
    } else if (auto* arc = As<mmArc>(e, TypeCode::Arc)) {
        // The angles are not brought back into one turn: 300 to 350 turned by 90 becomes 390 to
        // 440.
        arc->startAngle += degrees;
        arc->endAngle += degrees;
    } else if (auto* ellipse = As<mmEllipse>(e, TypeCode::Ellipse)) {
        ellipse->TransformAxes(c, -s, s, c);
    } else if (auto* spline = As<mmSpline>(e, TypeCode::Spline)) {
        spline->TransformControls(c, -s, s, c, 0, 0);
    } else if (auto* text = As<mmText>(e, TypeCode::Text)) {
        text->rotation += degrees;
        text->UpdateGrips();
        if (glyphs) text->Layout(*glyphs);
    } else if (auto* mtext = As<mmMText>(e, TypeCode::MText)) {
        mtext->rotation += degrees;
        mtext->UpdateGrips();
        if (glyphs) mtext->Layout(*glyphs);
    }
    FinishEntity(e);
}
