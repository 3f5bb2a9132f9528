// The points shapes are made of: as an entity emits them (single precision,
// relative to the view's origin, under the canvas's transform) and where
// they land in the image.
#pragma once

struct CanvasPoint {
    float x, y;
};

// A point of the image: pixels, x from the left edge, y from the bottom edge.
struct ImagePoint {
    double x, y;
};
