// Drawing an entity in its line type: lines, polylines, arcs, circles,
// ellipses and splines whose pattern shows at the image scale are drawn
// through a DashCanvas; everything else as it is.
#pragma once

#include "entities/mmObject.h"

class Canvas;
class DrawPass;

void DrawInLineType(mmObject& entity, Canvas& canvas, DrawPass& pass, float scale, double originX, double originY);
