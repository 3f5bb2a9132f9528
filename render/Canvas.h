// The drawing interface every entity draws through: shapes under a
// transform stack.
//
// An entity says what is there, in the drawing's units under the transform
// its caller pushed: strokes (polylines with their pen: width, cap and dash
// pattern resolved), filled areas bounded by loops, dots, and clip areas for
// the strokes of pattern hatches. The Canvas base owns the transform stack
// and places every point: a backend receives each shape in image
// coordinates (pixels, x from the left edge, y from the bottom edge), with
// a stroke's dashes already split. How a shape becomes pixels or paths is
// the backend's business: GlCanvas (OpenGL: the stencil parity for fills,
// the line layer for thin lines), ShapeCollector (vector files),
// MeasuringCanvas (the box of what is drawn), RecordingCanvas (tests) and
// NullCanvas (passes that draw nothing).
#pragma once

#include "render/Affine2D.h"
#include "render/Points.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct LinePattern;


enum class LineCap : uint8_t {
    Butt,    // the stroke ends at its end points
    Round,   // half a disc of the width beyond each end
    Square,  // half the width beyond each end
};

enum class LineJoin : uint8_t {
    Round,  // a disc of the width where the stroke turns
    Miter,  // the outer edges run on to where they meet (bevelled past kMiterLimit)
    Bevel,  // the outer corners joined by a straight edge
};

// How far a mitred join reaches, in widths, before it is bevelled instead
// (cairo's default, so that the image and the vector files agree).
constexpr double kMiterLimit = 10;

// The ends and joins a drawing's wide strokes take: the header's $ENDCAPS
// (0 none: butt, 1 round, 2 angle: square, 3 square) and $JOINSTYLE (0
// none and 1: round, 2 angle: mitred, 3 flat: bevelled). Other values give
// the defaults.
struct PenEnds {
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Round;
    static PenEnds FromHeader(int32_t endCaps, int32_t joinStyle) {
        PenEnds e;
        if (endCaps == 1) e.cap = LineCap::Round;
        if (endCaps == 2 || endCaps == 3) e.cap = LineCap::Square;
        if (joinStyle == 2) e.join = LineJoin::Miter;
        if (joinStyle == 3) e.join = LineJoin::Bevel;
        return e;
    }
};

// How a stroke is drawn.
struct Pen {
    float width = 1;  // pixels
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Round;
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

// A raster picture: `width` x `height` pixels, rows top down, four bytes a
// pixel (red, green, blue, alpha: 0 transparent, 255 opaque, the colours not
// multiplied by it).
struct CanvasPicture {
    const uint8_t* rgba = nullptr;
    uint32_t width = 0, height = 0;
};

// An area a picture is cut to: loops (even-odd) laid out as a fill's, in the
// units of the picture's corners; `outside`: the picture shows outside the
// area instead.
struct PictureClip {
    const CanvasPoint* points = nullptr;
    const size_t* ends = nullptr;
    size_t count = 0;
    bool outside = false;
};

// A picture in the drawing: the outer corners of its top left, top right and
// bottom left pixels (a parallelogram: turned, mirrored or sheared as they
// lie), cut to every clip it carries (it shows where all of them let it).
// `gray`: each pixel drawn in the grey of its luminance.
struct CanvasImage {
    CanvasPicture picture;
    CanvasPoint topLeft{0, 0}, topRight{0, 0}, bottomLeft{0, 0};
    const PictureClip* clips = nullptr;
    size_t clipCount = 0;
    bool gray = false;
};

// Loops and polylines are laid out alike: polyline i runs over the points
// ends[i-1] .. ends[i]-1 (from 0 for the first); `count` polylines.
class Canvas {
public:
    virtual ~Canvas() = default;

    // The transform stack, with OpenGL's rules: each call multiplies the
    // current matrix on the right, so it applies first to what follows. It
    // is as deep as the entities push it (block nesting has its own limit).
    // Virtual only for canvases that pass the calls on to another canvas.
    virtual void PushMatrix();
    virtual void PopMatrix();
    virtual void Translate(float x, float y);
    // Rotation about the z axis, in degrees, counterclockwise.
    virtual void Rotate(float degrees);
    virtual void Scale(float sx, float sy);
    // Where a point lands: the image point of (x, y) under the current transform.
    ImagePoint Place(double x, double y) const { return {m_.X(x, y) + shiftX_, m_.Y(x, y) + shiftY_}; }
    size_t Depth() const { return stack_.size(); }
    // The current transform (before the shift to the image).
    const Affine2D& Transform() const { return m_; }

    // The colour of the shapes that follow.
    virtual void Color(float r, float g, float b) = 0;

    // Polylines drawn with one pen; closed: each runs back to its first point.
    void Stroke(const CanvasPoint* points, const size_t* ends, size_t count, bool closed, const Pen& pen);
    // One polyline.
    void Stroke(const CanvasPoint* points, size_t n, bool closed, const Pen& pen) {
        Stroke(points, &n, 1, closed, pen);
    }
    // A filled area bounded by loops.
    void Fill(const CanvasPoint* points, const size_t* ends, size_t count, FillRule rule);
    // Square dots centred on the points, `size` pixels across.
    void Dots(const CanvasPoint* points, size_t count, float size);
    // The strokes between BeginClip and EndClip show only inside the area
    // (even-odd) of these loops. Clips do not nest.
    void BeginClip(const CanvasPoint* points, const size_t* ends, size_t count);
    virtual void EndClip() = 0;
    // A raster picture over what was drawn before it (its alpha blends).
    void DrawImage(const CanvasImage& image);

    // The pass only measures: nothing is drawn and entities may skip work
    // that only shows in pixels.
    virtual bool Measuring() const { return false; }
    // The canvas rasterizes what it is given itself and a fill shows only in
    // the pixels whose centres it covers, Place giving the image's pixels:
    // an entity may pass over a piece that covers no centre. False for
    // canvases that hand shapes on or keep them as vectors.
    virtual bool SamplesPixelCentres() const { return false; }

    // The canvas met a shape it cannot draw as asked (an OpenGL canvas
    // without a stencil buffer, a fill or clip that needs it): what it holds
    // is not the image, and the draw loop stops.
    virtual bool Stopped() const { return false; }

    // A shape as a backend receives it: its points as the entity emitted
    // them and where they land, laid out in `count` polylines or loops.
    struct PlacedShape {
        const CanvasPoint* emitted;
        const ImagePoint* image;
        const size_t* ends;
        size_t count;
        size_t Points() const { return count ? ends[count - 1] : 0; }
    };
    // A picture as a backend receives it: as emitted, and where its corners
    // and its clips land.
    struct PlacedClip {
        const ImagePoint* points;
        const size_t* ends;
        size_t count;
        bool outside;
    };
    struct PlacedImage {
        const CanvasImage& emitted;
        ImagePoint topLeft, topRight, bottomLeft;
        const PlacedClip* clips;
        size_t clipCount;
    };

protected:
    // The transform starts as the identity; an image point is where the
    // transform takes a point, moved by (shiftX, shiftY).
    Canvas() = default;
    Canvas(const Affine2D& start, double shiftX, double shiftY) : m_(start), shiftX_(shiftX), shiftY_(shiftY) {}

    // The shapes, placed. `dashes`: the stroke is the dashes the base split
    // it into (each polyline one dash of two points; the pen's pattern is
    // spent), which it does unless SplitsDashes() says otherwise.
    virtual void StrokePlaced(const PlacedShape& shape, bool closed, bool dashes, const Pen& pen) = 0;
    virtual void FillPlaced(const PlacedShape& shape, FillRule rule) = 0;
    virtual void DotsPlaced(const PlacedShape& shape, float size) = 0;
    virtual void ClipPlaced(const PlacedShape& shape) = 0;
    // A backend that draws no pictures leaves this as it is.
    virtual void ImagePlaced(const PlacedImage& image) {}
    virtual bool SplitsDashes() const { return true; }
    // Nothing is placed and no shape handed on (canvases that keep nothing).
    bool discards_ = false;

private:
    PlacedShape Placing(const CanvasPoint* points, const size_t* ends, size_t count);

    Affine2D m_;
    std::vector<Affine2D> stack_;
    double shiftX_ = 0, shiftY_ = 0;
    std::vector<ImagePoint> image_;
    std::vector<CanvasPoint> dashes_;
    std::vector<size_t> dashEnds_;
    std::vector<ImagePoint> clipImage_;
    std::vector<PlacedClip> placedClips_;
};

// Takes every call and keeps nothing; a base for canvases that look at a
// few calls only.
class SinkCanvas : public Canvas {
public:
    SinkCanvas() { discards_ = true; }
    void Color(float, float, float) override {}
    void EndClip() override {}

protected:
    void StrokePlaced(const PlacedShape&, bool, bool, const Pen&) override {}
    void FillPlaced(const PlacedShape&, FillRule) override {}
    void DotsPlaced(const PlacedShape&, float) override {}
    void ClipPlaced(const PlacedShape&) override {}
};

// Swallows every call: used when no rendering context is current, for the
// pass that measures the drawing.
class NullCanvas final : public SinkCanvas {
public:
    bool Measuring() const override { return true; }
};
