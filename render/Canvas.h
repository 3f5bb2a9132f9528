// The drawing interface every entity draws through: shapes under a
// transform stack.
//
// An entity says what is there, in the drawing's units under the transform
// its caller pushed: strokes (polylines with their pen: width, cap and dash
// pattern resolved), filled areas bounded by loops, dots, and clip areas for
// the strokes of pattern hatches. How a shape becomes pixels or paths is the
// backend's business: GlCanvas (OpenGL: the stencil parity for fills, the
// line layer for thin lines), ShapeCollector (vector files), MeasuringCanvas
// (the box of what is drawn), RecordingCanvas (tests) and NullCanvas (the
// measuring pass before a context exists).
#pragma once

#include <cstddef>
#include <cstdint>

struct LinePattern;

struct CanvasPoint {
    float x, y;
};

enum class LineCap : uint8_t {
    Butt,    // the stroke ends at its end points
    Round,   // half a disc of the width beyond each end
    Square,  // half the width beyond each end
};

// How a stroke is drawn.
struct Pen {
    float width = 1;  // pixels
    LineCap cap = LineCap::Butt;
    // The dash pattern, lengths in the units of the stroke's points; null:
    // solid. It runs on over the points of one polyline and starts afresh
    // with the next; a dot is as long as the line is wide.
    const LinePattern* pattern = nullptr;
    // Pixels per unit of the stroke's points where it is drawn (the length
    // of a dot is width / patternPixels units).
    float patternPixels = 0;
};

enum class FillRule : uint8_t {
    // A point is inside when an odd number of loops goes round it (hatches,
    // glyph outlines, solids).
    EvenOdd,
    // Every loop is a convex piece, inside on its own; the area is their
    // union (the bands of wide lines, the boxes of tiny texts).
    Pieces,
};

// Loops and polylines are laid out alike: polyline i runs over the points
// ends[i-1] .. ends[i]-1 (from 0 for the first); `count` polylines.
class Canvas {
public:
    virtual ~Canvas() = default;

    // The transform stack, with OpenGL's rules: each call multiplies the
    // current matrix on the right, so it applies first to what follows.
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Translate(float x, float y) = 0;
    // Rotation about the z axis, in degrees, counterclockwise.
    virtual void Rotate(float degrees) = 0;
    virtual void Scale(float sx, float sy) = 0;

    // The colour of the shapes that follow.
    virtual void Color(float r, float g, float b) = 0;

    // Polylines drawn with one pen; closed: each runs back to its first point.
    virtual void Stroke(const CanvasPoint* points, const size_t* ends, size_t count, bool closed,
                        const Pen& pen) = 0;
    // One polyline.
    void Stroke(const CanvasPoint* points, size_t n, bool closed, const Pen& pen) {
        Stroke(points, &n, 1, closed, pen);
    }
    // A filled area bounded by loops.
    virtual void Fill(const CanvasPoint* points, const size_t* ends, size_t count, FillRule rule) = 0;
    // Square dots centred on the points, `size` pixels across.
    virtual void Dots(const CanvasPoint* points, size_t count, float size) = 0;
    // The strokes between BeginClip and EndClip show only inside the area
    // (even-odd) of these loops. Clips do not nest.
    virtual void BeginClip(const CanvasPoint* points, const size_t* ends, size_t count) = 0;
    virtual void EndClip() = 0;

    // The pass only measures: nothing is drawn and entities may skip work
    // that only shows in pixels.
    virtual bool Measuring() const { return false; }
};

// Takes every call and keeps nothing; a base for canvases that look at a
// few calls only.
class SinkCanvas : public Canvas {
public:
    void PushMatrix() override {}
    void PopMatrix() override {}
    void Translate(float, float) override {}
    void Rotate(float) override {}
    void Scale(float, float) override {}
    void Color(float, float, float) override {}
    using Canvas::Stroke;
    void Stroke(const CanvasPoint*, const size_t*, size_t, bool, const Pen&) override {}
    void Fill(const CanvasPoint*, const size_t*, size_t, FillRule) override {}
    void Dots(const CanvasPoint*, size_t, float) override {}
    void BeginClip(const CanvasPoint*, const size_t*, size_t) override {}
    void EndClip() override {}
};

// Swallows every call: used when no rendering context is current, for the
// pass that measures the drawing.
class NullCanvas final : public SinkCanvas {
public:
    bool Measuring() const override { return true; }
};
