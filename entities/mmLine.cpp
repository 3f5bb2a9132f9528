/*
 * Hands the segment's vertices and the origin to the shared vertex-chain helpers, either to be
 * stroked or to join a hatch boundary.
 */
#include "entities/mmLine.h"

#include "entities/mmPolyline.h"

void mmLine::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    DrawVertexChain(*this, canvas, pass, scale, originX, originY);
}

bool mmLine::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float, double originX, double originY) const {
    AppendVertexChain(*this, out, originX, originY);
    return true;
}
