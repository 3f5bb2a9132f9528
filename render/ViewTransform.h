// The view of the image being drawn: scale, offsets and pans.
#pragma once

#include "render/ViewMath.h"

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

    // The matrices the draw loop works with, mirrored on the CPU so that the
    // projection of the frame needs no read-back from OpenGL.
    Matrix4 baseModelView = Matrix4::Identity();   // model-view when the loop starts
    Matrix4 savedModelView = Matrix4::Identity();  // saved by the last loop
    Matrix4 projection = Matrix4::Identity();
    int viewport[4] = {0, 0, 0, 0};

    void Reset() { *this = ViewTransform{}; }
};
