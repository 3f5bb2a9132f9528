// Circular arc edges of hatch boundaries, shared by the readers.
#pragma once

#include "entities/mmObject.h"

// A clockwise boundary arc (counterclockwise flag 0): its angles (degrees)
// are stored mirrored, so it runs clockwise from -startDeg to -endDeg. As an
// arc entity runs only counterclockwise, it becomes a polyline of 61 points
// in boundary order, so the loop's outline stays continuous. Null when the
// radius or an angle is not finite.
EntityPtr ClockwiseArcEdge(double centerX, double centerY, double radius, double startDeg, double endDeg);
