/*
 * Hands an entity's dash pattern to its drawing code through the pass. DrawInLineType puts the
 * pattern, or null for solid, in dashPattern for the length of one Draw call, and LinePen reads it
 * from there, so a pen must be made during that call to get the right dashes.
 */
#include "entities/LineTypeDraw.h"

#include "entities/DrawPass.h"
#include "render/Canvas.h"

namespace {

// A pattern shows at `pixels` pixels per unit when its period is two pixels
// or more; a finer one draws solid.
bool Shows(const LinePattern& pattern, double pixels) {
    return !pattern.elements.empty() && pattern.period * pixels >= 2.0;
}

bool Dashable(uint32_t type) {
    switch (type) {
    case TypeCode::Line:
    case TypeCode::Polyline:
    case TypeCode::Arc:
    case TypeCode::Circle:
    case TypeCode::Ellipse:
    case TypeCode::Spline:
        return true;
    default:
        return false;
    }
}

}  // namespace

void DrawInLineType(const mmObject& e, Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) {
    const int32_t index = pass.PatternIndex(e);
    const LinePattern* pattern =
        index >= 0 && pass.linePatterns && Dashable(e.type) ? pass.Resolved(pass.linePatterns->At(index)) : nullptr;
    if (pattern && !Shows(*pattern, scale)) pattern = nullptr;
    const LinePattern* outer = pass.dashPattern;
    // Set even when null, so an entity drawn inside another does not inherit the outer one's
    // dashes; the outer pattern returns after Draw.
    pass.dashPattern = pattern;
    e.Draw(canvas, pass, scale, originX, originY);
    pass.dashPattern = outer;
}

Pen LinePen(const DrawPass& pass, float width, float scale) {
    Pen pen;
    pen.width = width;
    pen.cap = pass.penEnds.cap;
    pen.join = pass.penEnds.join;
    pen.pattern = pass.dashPattern;
    pen.patternPixels = pass.dashPattern ? scale : 0;
    return pen;
}
