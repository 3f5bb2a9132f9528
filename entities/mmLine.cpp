#include "entities/mmLine.h"

#include "entities/mmPolyline.h"

void mmLine::Draw(Canvas& canvas, DrawPass&, float, unsigned primitive,
                  double originX, double originY) {
    DrawVertexChain(*this, canvas, primitive, originX, originY);
}
