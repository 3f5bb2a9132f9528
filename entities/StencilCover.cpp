/*
 * Draws one quad over the given box and leaves the stencil off; with setState false the colour
 * mask, stencil function and operation must already be in place.
 */
#include "entities/StencilCover.h"

#include "render/Canvas.h"

void CoverStencil(Canvas& canvas, double minX, double minY, double maxX, double maxY, bool setState) {
    if (setState) {
        canvas.ColorMask(true);
        canvas.StencilFunc(stencil::Equal, 1, 1);
        canvas.StencilOp(stencil::Zero);
    }
    canvas.Begin(prim::Quads);
    canvas.Vertex(float(minX), float(minY));
    canvas.Vertex(float(maxX), float(minY));
    canvas.Vertex(float(maxX), float(maxY));
    canvas.Vertex(float(minX), float(maxY));
    canvas.End();
    canvas.EnableStencil(false);
}
