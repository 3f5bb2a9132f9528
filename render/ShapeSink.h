// What a drawing is made of, as a vector backend takes it: strokes, filled
// paths and dots, in window coordinates (pixels, x from the left edge, y from
// the bottom edge) with their colours and widths resolved.
#pragma once

#include "render/Canvas.h"
#include "render/Points.h"

#include <cstddef>
#include <cstdint>

struct ShapeColor {
    float r, g, b;
};

// One or more polylines drawn with the same pen. Polyline i runs over the
// points ends[i-1] .. ends[i]-1 (from 0 for the first).
struct StrokeShape {
    const ImagePoint* points;
    const size_t* ends;
    size_t count;      // polylines
    bool closed;       // each polyline returns to its first point
    ShapeColor color;
    float width;       // pixels
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Round;
};

// A filled area bounded by loops (laid out as a stroke's polylines).
struct FillShape {
    enum class Rule {
        EvenOdd,  // a point is inside when an odd number of loops goes round it
        Union,    // inside any loop (the loops all run counterclockwise)
    };
    const ImagePoint* points;
    const size_t* ends;
    size_t count;  // loops
    Rule rule;
    ShapeColor color;
};

// Square dots centred on points, `size` pixels across.
struct DotShape {
    const ImagePoint* points;
    size_t count;
    ShapeColor color;
    float size;
};

// An area bounded by loops (laid out as a stroke's polylines), even-odd.
struct ClipShape {
    const ImagePoint* points;
    const size_t* ends;
    size_t count;  // loops
};

// A raster picture (rows top down, RGBA, not premultiplied) whose top left,
// top right and bottom left outer corners land at those points, cut to
// every clip (even-odd loops; `outside`: it shows outside the loops).
struct ImageShape {
    struct Clip {
        const ImagePoint* points;
        const size_t* ends;
        size_t count;
        bool outside;
    };
    const uint8_t* rgba;
    uint32_t width, height;
    ImagePoint topLeft, topRight, bottomLeft;
    const Clip* clips;
    size_t clipCount;
    bool gray;
};

// Takes the shapes of a drawing in drawing order. The data a shape points to
// lives only for the call.
class ShapeSink {
public:
    virtual ~ShapeSink() = default;
    virtual void Stroke(const StrokeShape& shape) = 0;
    virtual void Fill(const FillShape& shape) = 0;
    virtual void Dots(const DotShape& shape) = 0;
    // The shapes up to EndClip show only inside the area. Clips do not nest.
    virtual void BeginClip(const ClipShape& area) = 0;
    virtual void EndClip() = 0;
    // A sink that shows no pictures leaves this as it is.
    virtual void Image(const ImageShape& image) {}
};
