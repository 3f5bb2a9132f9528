// Drawing an entity in its line type: lines, polylines, arcs, circles,
// ellipses and splines whose pattern shows at the image scale stroke their
// lines with it in the pen; everything else draws solid.
#pragma once

#include "entities/mmObject.h"

class Canvas;
class DrawPass;
struct Pen;

void DrawInLineType(const mmObject& entity, Canvas& canvas, DrawPass& pass, float scale, double originX, double originY);

// The pen of an entity's lines: `width` pixels, in the dash pattern the pass
// holds for the entity being drawn, at `scale` pixels per unit.
Pen LinePen(const DrawPass& pass, float width, float scale);
