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
    if (!pattern || !DashCanvas::Shows(*pattern, scale)) {
        e.Draw(canvas, pass, scale, prim::LineStrip, originX, originY);
        return;
    }
    DashCanvas dashed(canvas, *pattern, scale, double(e.lineWidth));
    e.Draw(dashed, pass, scale, prim::LineStrip, originX, originY);
}
