// The view of the image being drawn: scale, offsets and pans.
#pragma once

#include <cstdint>

struct ViewTransform {
    double scale = 1.0;
    double offsetX = 0, offsetY = 0;
    float panX = 0, panY = 0;
    int32_t width = 0, height = 0;
    bool setupOnly = false;

    void Reset() { *this = ViewTransform{}; }
};
