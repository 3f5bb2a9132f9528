#include "entities/LineTypeDraw.h"

#include "entities/DrawPass.h"
#include "render/Canvas.h"
#include "render/DashCanvas.h"

namespace {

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

void DrawInLineType(mmObject& e, Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) {
    const LinePattern* pattern =
        e.linePattern >= 0 && pass.linePatterns && Dashable(e.type) ? pass.linePatterns->At(e.linePattern) : nullptr;
    // A pattern too fine to show at this scale draws solid.
    if (pattern && (pattern->elements.empty() || !DashCanvas::Shows(*pattern, scale))) pattern = nullptr;
    const LinePattern* outer = pass.dashPattern;
    pass.dashPattern = pattern;
    e.Draw(canvas, pass, scale, prim::LineStrip, originX, originY);
    pass.dashPattern = outer;
}

Pen LinePen(const DrawPass& pass, float width, float scale) {
    Pen pen;
    pen.width = width;
    pen.pattern = pass.dashPattern;
    pen.patternPixels = pass.dashPattern ? scale : 0;
    return pen;
}
