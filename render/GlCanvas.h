// The shapes drawn with OpenGL 1.1. Use only while a context is current.
//
// Strokes and dots one pixel wide and the four-cornered pieces of fills are
// drawn into a LineLayer of the canvas (when it has one); everything else
// goes to OpenGL, even-odd fills and clips through the stencil. A primitive
// OpenGL draws while the layer holds pixels is kept until its end: the layer
// first hands OpenGL its pixels under the primitive's window-space bounds,
// then the primitive is drawn, so the order of drawing is kept. Without a
// layer, thin strokes are thinned on their way to OpenGL: a point is left
// out when the line drawn without it stays within a quarter of a pixel of
// it, so the many sub-pixel segments of small circles and arcs cost no
// rasterizer time.
#pragma once

#include "render/Canvas.h"
#include "render/LineLayer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GlCanvas final : public Canvas {
public:
    // Fills and pieces cover the pixels whose centres they hold, in OpenGL and in the line layer.
    bool SamplesPixelCentres() const override { return true; }
    // A canvas over the width x height viewport of the current context whose
    // transform starts as a translation by (tx, ty) about the image centre,
    // with a line layer when `lineLayer` and memory allow. It sets OpenGL's
    // projection and model-view matrices to the identity and leaves them
    // there: the vertices it hands OpenGL are the image points, mapped to
    // OpenGL's unit square.
    GlCanvas(int width, int height, float tx, float ty, bool lineLayer = true);

    void EndClip() override;
    void Color(float r, float g, float b) override;
    // A context without stencil bits takes no even-odd fill or clip: the
    // first one stops the canvas, drawing nothing more.
    bool Stopped() const override { return stopped_; }

    // Lays what the line layer holds over the OpenGL image.
    void Flush();
    // Lays what the line layer holds over the image read back from OpenGL
    // once the draw loop is done (bottom-up 24-bit BGR rows, `stride` bytes
    // each): the same pixels as Flush and a read-back after it.
    void MergeInto(uint8_t* bgr, size_t stride);
    // The line layer, nullptr when the canvas has none.
    const LineLayer* Layer() const { return layer_.get(); }

    // Pixels the stencil fills (even-odd fills and clips) of one canvas may
    // cover, counted by the box of each fill's cover on the image: the larger
    // of kMinFillPixels and kFillImageAreas times the image. Once they are
    // spent, a further fill draws the outline of its loops instead (a clip:
    // its outline, and the strokes inside it are not drawn), so a
    // drawing of many large overlapping fills (or a block that repeats one
    // many times) cannot hold a conversion up. The real drawings seen cover
    // less than one image area (1.2 million pixels at most at 1460 wide).
    static constexpr uint64_t kMinFillPixels = 32ULL * 1024 * 1024;
    static constexpr uint64_t kFillImageAreas = 16;
    uint64_t FillBudget() const;
    // Work OpenGL may hold queued before it is flushed: covered pixels and
    // vertices since the last flush.
    static constexpr uint64_t kFlushPixels = 64ULL * 1024 * 1024;
    static constexpr uint64_t kFlushVertices = 4ULL * 1024 * 1024;
    // Stencil passes (even-odd fills and clips) between two glFinish: the
    // driver queues whole scenes of them while its rasterizer threads catch
    // up, a few hundred megabytes for a block of a million small fills on a
    // busy machine; waiting now and then keeps one scene in flight.
    static constexpr uint64_t kStencilPassesPerFinish = 4096;
    uint64_t FillPixels() const { return fillPixels_; }
    size_t RefusedFills() const { return refusedFills_; }

    // Largest distance in pixels by which thinning may move the drawn line.
    static constexpr double kTolerance = 0.25;
    // Images above this many pixels get no line layer (it needs 4 bytes a
    // pixel, touched only in the tiles drawn in: 256 MB at most).
    static constexpr long long kMaxLayerPixels = 64LL * 1024 * 1024;
    // Vertices of one primitive kept for its bounds; a longer primitive hands
    // OpenGL the whole layer and streams on.
    static constexpr size_t kMaxKept = 4096;

private:
    using Point = ImagePoint;
    enum class Path { Gl, GlThinned, Layer };

    void StrokePlaced(const PlacedShape& shape, bool closed, bool dashes, const Pen& pen) override;
    void FillPlaced(const PlacedShape& shape, FillRule rule) override;
    void DotsPlaced(const PlacedShape& shape, float size) override;
    void ClipPlaced(const PlacedShape& shape) override;
    // Sampled on the processor (PictureSampler) and laid over the image in
    // strips of rows, blended by their alpha.
    void ImagePlaced(const PlacedImage& image) override;

    // A vertex for OpenGL: the image point in the unit square.
    void Vertex(const Point& p) const;
    bool Covers(const Point& from, const Point& to) const;
    bool LayerUsable() const;
    // Whether the line layer takes a primitive of this kind now.
    bool ForLayer(unsigned primitive) const;
    void LayerVertex(const Point& p);
    // OpenGL is about to draw into columns x0..x1, rows y0..y1 (window
    // pixels, inclusive): lay the layer's pixels there over first.
    void Interrupt(double x0, double y0, double x1, double y1);
    void InterruptAll();
    void Emit(const Point& p);  // a vertex on its way to OpenGL
    void Release();             // stop keeping: the whole layer goes over, the kept vertices follow

    // A primitive; `layer`: the line layer draws it. Close ends it.
    void Open(unsigned primitive, bool layer);
    void Put(const Point& p);
    void Close();
    void Polyline(unsigned primitive, const Point* p, size_t n);

    void SetLineWidth(float width);
    void SetPointSize(float size);
    // The quad over a fill's loops, a little wider so that it reaches every
    // pixel they set, and the pixels of its box on the image.
    struct Cover {
        // Its box in image pixels, whether every corner is finite, and the
        // pixels of the image it covers.
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        bool placed = true;
        uint64_t pixels = 0;
    };
    Cover CoverOf(const Point* p, size_t n) const;
    // Whether the fill budget is spent: a fill or clip is refused.
    bool Refuse();
    // Lays the layer's pixels under the cover over OpenGL's.
    void InterruptUnder(const Cover& cover);
    // Inverts the loops into the stencil with the colour mask off (the
    // stencil test on), leaving the colour mask on.
    void InvertLoops(const Point* p, const size_t* ends, size_t count);
    void CoverQuad(const Cover& cover);
    // The loops as outlines, one pixel wide.
    void Outlines(const Point* p, const size_t* ends, size_t count);

    std::unique_ptr<LineLayer> layer_;
    double width_ = 0, height_ = 0;
    double toUnitX_ = 1, toUnitY_ = 1;  // image pixels to OpenGL's unit square (times, less 1)

    bool stencil_ = false;  // a clip's stencil test is on
    bool hasStencil_ = false;  // the context has stencil bits
    bool stopped_ = false;     // a fill or clip came without them
    void Queued(uint64_t pixels, uint64_t vertices);  // flushes OpenGL when much is queued
    void StencilPassed();  // waits for OpenGL every kStencilPassesPerFinish passes
    // A clip is set; dropping: what is drawn inside it is dropped (a refused
    // or empty clip).
    bool clip_ = false, clipDrops_ = false;
    Cover clipCover_{};
    // The pieces of a stroke two pixels wide or more (WideStroke), as
    // emitted and placed.
    std::vector<CanvasPoint> widePoints_;
    std::vector<ImagePoint> wideImage_;
    std::vector<size_t> wideEnds_;
    void StrokeWide(const PlacedShape& shape, bool closed, bool dashes, const Pen& pen);

    uint64_t fillPixels_ = 0;
    size_t refusedFills_ = 0;
    uint64_t queuedPixels_ = 0, queuedVertices_ = 0;
    uint64_t stencilPasses_ = 0;
    float lineWidth_ = 1, pointSize_ = 1;
    float r_ = 1, g_ = 1, b_ = 1;

    Path path_ = Path::Gl;
    unsigned primitive_ = 0;
    bool keep_ = false;        // vertices are kept until Close; glBegin is not called yet
    std::vector<Point> kept_;  // and their bounds in window pixels:
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    size_t received_ = 0;  // vertices of the primitive so far
    size_t emitted_ = 0;   // of them passed on (thinned strips)
    Point anchor_{};       // the last vertex passed on / the previous vertex
    Point last_{};         // the newest vertex, not passed on yet
    Point first_{};        // first vertex of a line loop
    Point quad_[4]{};      // the corners of a quad so far
    std::vector<Point> skipped_;  // left out between the anchor and last_
};
