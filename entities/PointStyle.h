// How a drawing draws its points: the figure and size of $PDMODE and
// $PDSIZE, the same for every point of the drawing.
#pragma once

#include <cstdint>

struct PointStyle {
    // Figure (mode & 7): 0 a dot, 1 nothing, 2 a plus, 3 a cross, 4 a tick
    // upwards; 32 adds a circle round it, 64 a square. Other values draw as 0.
    int32_t mode = 0;
    // Above 0: the figure's size in drawing units; below 0: that percentage
    // of the view's height; 0: 5 % of the view's height.
    double size = 0;

    // The style a header's values make: unknown figures become the dot and a
    // size that is not finite the default.
    static PointStyle FromHeader(int32_t pdmode, double pdsize);
    // Whether points draw as the plain dot (nothing to size).
    bool Plain() const { return mode == 0; }
    // The figure's full size in the units drawn in, at `scale` pixels a unit
    // on a view `viewHeight` pixels high; at most a few view heights.
    double SizeIn(float scale, double viewHeight) const;
};
