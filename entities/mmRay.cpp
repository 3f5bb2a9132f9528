/*
 * Draws a ray or a two-way line as one long segment from its base point, and creates such entities
 * from checked values with a unit direction.
 */
#include "entities/mmRay.h"

#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Canvas.h"

#include <cmath>

void mmRay::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.empty() || !(scale > 0)) return;
    // The length in drawing units shrinks as the scale grows: at scale 2 it is 524288 units, still
    // kReachPixels on the image.
    const double reach = kReachPixels / scale;
    const double bx = vertices[0].x - originX, by = vertices[0].y - originY;
    const double back = bothWays ? reach : 0;
    const CanvasPoint line[2] = {{float(bx - directionX * back), float(by - directionY * back)},
                                 {float(bx + directionX * reach), float(by + directionY * reach)}};
    canvas.Stroke(line, 2, false, LinePen(pass, pass.DrawnWidth(lineWidth), scale));
}

std::shared_ptr<mmRay> MakeRay(double baseX, double baseY, double directionX, double directionY, bool bothWays) {
    const double len = std::hypot(directionX, directionY);
    // A direction that is not finite shows up in its length, so testing `len` covers both
    // components.
    if (!std::isfinite(baseX) || !std::isfinite(baseY) || !std::isfinite(len) || !(len > 0)) return nullptr;
    auto e = std::make_shared<mmRay>();
    e->AddVertex(baseX, baseY);
    e->directionX = directionX / len;
    e->directionY = directionY / len;
    e->bothWays = bothWays;
    e->UpdateExtents();
    return e;
}
