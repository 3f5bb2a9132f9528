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

// Immediate-mode calls the shapes are still spelled in while backends and
// entities move over to shapes. Primitive, stencil function and stencil
// operation codes carry the OpenGL numeric values.
namespace prim {
constexpr unsigned Points = 0x0000;
constexpr unsigned Lines = 0x0001;
constexpr unsigned LineLoop = 0x0002;
constexpr unsigned LineStrip = 0x0003;
constexpr unsigned Triangles = 0x0004;
constexpr unsigned TriangleStrip = 0x0005;
constexpr unsigned TriangleFan = 0x0006;
constexpr unsigned Quads = 0x0007;
constexpr unsigned QuadStrip = 0x0008;
constexpr unsigned Polygon = 0x0009;
}  // namespace prim

namespace stencil {
// glStencilFunc functions
constexpr unsigned Never = 0x0200;
constexpr unsigned Equal = 0x0202;
constexpr unsigned NotEqual = 0x0205;
constexpr unsigned Always = 0x0207;
// glStencilOp operations
constexpr unsigned Zero = 0;
constexpr unsigned Keep = 0x1E00;
constexpr unsigned Invert = 0x150A;
}  // namespace stencil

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
                        const Pen& pen);
    // One polyline.
    void Stroke(const CanvasPoint* points, size_t n, bool closed, const Pen& pen) {
        Stroke(points, &n, 1, closed, pen);
    }
    // A filled area bounded by loops.
    virtual void Fill(const CanvasPoint* points, const size_t* ends, size_t count, FillRule rule);
    // Square dots centred on the points, `size` pixels across.
    virtual void Dots(const CanvasPoint* points, size_t count, float size);
    // The strokes between BeginClip and EndClip show only inside the area
    // (even-odd) of these loops. Clips do not nest.
    virtual void BeginClip(const CanvasPoint* points, const size_t* ends, size_t count);
    virtual void EndClip();

    // The pass only measures: nothing is drawn and entities may skip work
    // that only shows in pixels.
    virtual bool Measuring() const { return false; }

    // The immediate calls. The shape calls above are spelled in them by
    // default (Canvas.cpp), so a backend that implements only these draws
    // every shape; they go once every backend takes shapes.
    virtual void Begin(unsigned primitive) = 0;
    virtual void Vertex(float x, float y) = 0;
    virtual void End() = 0;
    virtual void LineWidth(float width) = 0;
    virtual void PointSize(float size) = 0;
    virtual void ClearStencil(int value) = 0;
    virtual void EnableStencil(bool on) = 0;
    virtual void ColorMask(bool on) = 0;
    virtual void StencilFunc(unsigned func, int ref, unsigned mask) = 0;
    virtual void StencilOp(unsigned op) = 0;  // same op for fail, zfail and zpass

private:
    // Inverts the loops into the stencil with the colour mask off; returns
    // their box (minX, minY, maxX, maxY), widened a little so that a cover
    // over it reaches every pixel the loops set.
    void InvertLoops(const CanvasPoint* points, const size_t* ends, size_t count, float box[4]);
    // Draws the quad over the box where the stencil is set, clearing it.
    void CoverBox(const float box[4]);
    float clipBox_[4] = {0, 0, 0, 0};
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
    void Begin(unsigned) override {}
    void Vertex(float, float) override {}
    void End() override {}
    void LineWidth(float) override {}
    void PointSize(float) override {}
    void ClearStencil(int) override {}
    void EnableStencil(bool) override {}
    void ColorMask(bool) override {}
    void StencilFunc(unsigned, int, unsigned) override {}
    void StencilOp(unsigned) override {}
};

// Swallows every call: used when no rendering context is current, for the
// pass that measures the drawing.
class NullCanvas final : public SinkCanvas {
public:
    bool Measuring() const override { return true; }
};
