// The points of the polylines or loops of shapes being built, laid out as
// the shape calls of Canvas take them. Kept by the drawing pass and reused
// from one entity to the next, so that building a shape does not allocate
// once the buffer has grown.
#pragma once

#include "render/Canvas.h"

#include <cstddef>
#include <vector>

struct ShapeBuffer {
    std::vector<CanvasPoint> points;
    std::vector<size_t> ends;

    void Clear() {
        points.clear();
        ends.clear();
    }
    void Add(float x, float y) { points.push_back({x, y}); }
    // Ends the polyline or loop begun after the last one; an empty one is
    // left out.
    void EndPart() {
        if (points.size() > (ends.empty() ? 0 : ends.back())) ends.push_back(points.size());
    }
    bool Empty() const { return ends.empty(); }
    size_t Count() const { return ends.size(); }
};
