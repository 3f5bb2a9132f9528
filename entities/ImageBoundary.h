// The boundary of a raster image or wipeout in drawing units.
#pragma once

#include "entities/mmObject.h"

#include <cstddef>
#include <vector>

struct ImagePlacement {
    Vertex2 insertion;           // the outer corner of the bottom left pixel
    Vertex2 u, v;                // one pixel along the image's x and y
    double width = 0, height = 0;  // in pixels
};

// Most boundary points kept.
constexpr size_t kMaxImageBoundaryPoints = 1 << 16;

// The clip boundary (pixel coordinates from the top left corner, each pixel
// centre at whole numbers; two points: opposite corners of a rectangle,
// unless polygon is set) placed in the drawing, or the whole picture when the
// clip has fewer than two points. Empty when a point is not finite.
std::vector<Vertex2> ImageBoundary(const ImagePlacement& placement, const std::vector<Vertex2>& clip, bool polygon);
