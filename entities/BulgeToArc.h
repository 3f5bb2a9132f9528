// Conversion of a polyline segment with a bulge into a circular arc.
#pragma once

#include "entities/mmObject.h"

struct ArcFromBulge {
    double centerX = 0, centerY = 0;
    double radius = 0;
    double startAngle = 0, endAngle = 0;  // degrees, counterclockwise from start to end
};

// b is the bulge of the segment from p1 to p2 (tan of a quarter of the included
// angle; negative runs clockwise). The arc returned always runs counterclockwise.
ArcFromBulge BulgeToArc(double bulge, const Vertex2& p1, const Vertex2& p2);
