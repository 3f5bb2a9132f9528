// The render pass: settles and measures the drawing, sizes the image, fits
// the view and draws every entity of the drawing into an off-screen image.
#pragma once

#include "render/Bitmap.h"
#include "render/Extents.h"
#include "render/Points.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Canvas;
class DrawingDatabase;

// Largest image the renderer attempts (256 megapixels); anything larger fails
// before any memory is taken for it.
constexpr long long kMaxImagePixels = 256LL * 1000 * 1000;

// The canvas transform starts half a pixel up (rows of pixel centres).
constexpr float ViewShiftY() { return 0.5f; }

// Where a drawing lands on a width x height image: what fitting gives and
// the draw loop takes. Entities are drawn relative to the origin (the centre
// of the frame), so that single-precision vertices keep their precision far
// from the drawing's zero; the draw loop translates by (tx, ty) and scales
// by `scale` on a canvas whose transform starts as a translation by
// (0, ViewShiftY()) about the image centre.
struct View {
    int width = 0, height = 0;
    float scale = 1;  // pixels per drawing unit
    double originX = 0, originY = 0;
    float tx = 0, ty = 0;

    // The image point of a drawing point (x from the left, y from the
    // bottom, in pixels), as the canvases place it.
    ImagePoint Place(double x, double y) const;
};

// w, h: requested width and height in pixels (0: none); keepRatio: keep the
// drawing's aspect when both are given. Returns no bitmap when the image
// cannot be created (including sizes above the context's limits).
// The entities the draw loop's work budget cut short are left in
// drawing.cutShort.
std::unique_ptr<Bitmap> RenderDrawing(DrawingDatabase& drawing, int w, int h, bool keepRatio);

// Memory for the image a render makes, given its size: `height` bottom-up
// rows of `stride` bytes, 24-bit BGR (Bitmap's layout), which the render
// writes whole, padding included; nullptr when none can be had. It is
// asked once, before anything is drawn.
using ImageRows = std::function<uint8_t*(int width, int height, size_t stride)>;

// RenderDrawing into memory of the caller's (the rows of the file or block
// the image goes to), with no bitmap between. False when no image is made.
bool RenderDrawingInto(DrawingDatabase& drawing, int w, int h, bool keepRatio, const ImageRows& rows);

// The pixels of the image the measuring step budgets its work for when it
// is not told: the default image, 1460 pixels square.
constexpr uint64_t kMeasuredPixels = 1460 * 1460;

// The measuring step, before anything is drawn and without a context: the
// entities whose extents are known only by drawing them (block references,
// texts, dimensions, multileaders) settle them at one pixel per unit. It
// returns the frame: the union of the extents of the entities drawn, a
// default box when there is nothing to measure or a box around a lone
// point, grown by a 5% margin; for a sheet shown with its paper
// (view/LayoutView.h), the paper. The entities its work budget cut short
// are left in drawing.cutShort. After it the drawing is only read. Its work
// budget is that of an image of `imagePixels` (WorkBudget).
Extents MeasureDrawing(DrawingDatabase& drawing, uint64_t imagePixels = kMeasuredPixels);

// The image size the options give for a framed box of this aspect
// (framed height / framed width). False when no image of that size can be made.
bool ImageSize(int w, int h, bool keepRatio, double aspect, int& width, int& height);

// The frame (MeasureDrawing) and the image size (ImageSize) the options
// give, without a context. False when no image of that size can be made.
bool FrameDrawing(DrawingDatabase& drawing, int w, int h, bool keepRatio, Extents& frame, int& width,
                  int& height);

// The view of a W x H image of the frame: the frame centred, zoomed to fit
// (or, when fixedScale > 0, to that many pixels per drawing unit) about the
// image centre.
View FitView(int W, int H, const Extents& frame, double fixedScale = 0);

// The draw loop: every visible entity of the settled drawing into the
// canvas, under the view. The drawing is not changed: it draws the same
// any number of times, into any canvas. Returns the entities (indexes into
// drawing.entities) the pass's work budget cut short. The budget is that of
// the view's image and the drawing's file (WorkBudget), shared out among
// the entities by their estimates (WorkShares) when they need more. It
// stops early when the canvas says it cannot go on (Canvas::Stopped).
std::vector<size_t> DrawLoop(const DrawingDatabase& drawing, const View& view, Canvas& canvas);

// The image of the settled drawing under the view; no bitmap when no
// context or memory can be had. cutShort: where the draw loop's list goes.
std::unique_ptr<Bitmap> RenderView(const DrawingDatabase& drawing, const View& view,
                                   std::vector<size_t>* cutShort = nullptr);
bool RenderViewInto(const DrawingDatabase& drawing, const View& view, const ImageRows& rows,
                    std::vector<size_t>* cutShort = nullptr);
