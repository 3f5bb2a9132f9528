// The view of the image being drawn: scale, offsets and pans.
#pragma once

#include <cstdint>

struct ViewTransform {
    double scale = 1.0;
    double offsetX = 0, offsetY = 0;
    float panX = 0, panY = 0;
    int32_t width = 0, height = 0;
    bool setupOnly = false;
    // The drawing point that entities are drawn relative to (the centre of
    // the frame), so that single-precision vertices keep their precision in
    // drawings far from the origin.
    double originX = 0, originY = 0;

    void Reset() { *this = ViewTransform{}; }
};
