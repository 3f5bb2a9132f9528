/*
 * Masks a header's point mode to the figures it keeps and turns its size into drawing units for
 * one view.
 */
#include "entities/PointStyle.h"

#include <algorithm>
#include <cmath>

PointStyle PointStyle::FromHeader(int32_t pdmode, double pdsize) {
    PointStyle s;
    const int32_t figure = pdmode & 7;
    s.mode = (figure <= 4 ? figure : 0) | (pdmode & (32 | 64));
    s.size = std::isfinite(pdsize) ? pdsize : 0;
    return s;
}

double PointStyle::SizeIn(float scale, double viewHeight) const {
    if (!(scale > 0) || !std::isfinite(scale)) return 0;
    const double height = std::isfinite(viewHeight) && viewHeight > 0 ? viewHeight : 0;
    // At scale 2 on a view 800 high, size -10 gives 80 pixels, hence 40 units.
    double pixels = size > 0 ? size * scale : (size < 0 ? -size : 5.0) / 100 * height;
    // A figure far larger than the image shows nothing more.
    pixels = std::min(pixels, 4 * std::max(height, 1.0));
    return pixels / scale;
}
