#include "view/ViewNavigation.h"

#include <cmath>
#include <limits>

namespace {

// The drawing point at image point (x, y).
void DrawingPoint(const View& v, double x, double y, double& dx, double& dy) {
    dx = v.originX + (x - v.tx - v.width * 0.5) / v.scale;
    dy = v.originY + (y - v.ty - ViewShiftY() - v.height * 0.5) / v.scale;
}

}  // namespace

View ZoomView(const View& view, double factor, double x, double y) {
    if (!(factor > 0) || !std::isfinite(factor) || !(view.scale > 0)) return view;
    const double scale = double(view.scale) * factor;
    if (!(scale >= std::numeric_limits<float>::min() && scale <= std::numeric_limits<float>::max() / 16))
        return view;
    double px = 0, py = 0;
    DrawingPoint(view, x, y, px, py);
    View out = view;
    out.scale = float(scale);
    // The new origin is the drawing point at the image centre: the one the
    // pointer's point lies (x, y) from, at the new scale.
    out.originX = px - (x - view.width * 0.5) / double(out.scale);
    out.originY = py - (y - ViewShiftY() - view.height * 0.5) / double(out.scale);
    out.tx = out.ty = 0;
    return out;
}

View PanView(const View& view, double dx, double dy) {
    if (!(view.scale > 0) || !std::isfinite(dx) || !std::isfinite(dy)) return view;
    View out = view;
    out.originX = view.originX - (view.tx + dx) / double(view.scale);
    out.originY = view.originY - (view.ty + dy) / double(view.scale);
    out.tx = out.ty = 0;
    return out;
}
