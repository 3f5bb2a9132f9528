// The render pass: measures the drawing, sizes the image, fits the view and
// draws every entity of the drawing into an off-screen image.
#pragma once

#include "entities/mmObject.h"
#include "render/Bitmap.h"

#include <memory>

class Canvas;
class DrawingDatabase;

// Largest image the renderer attempts (256 megapixels); anything larger fails
// before any memory is taken for it.
constexpr long long kMaxImagePixels = 256LL * 1000 * 1000;

// w, h: requested width and height in pixels (0: none); keepRatio: keep the
// drawing's aspect when both are given. Returns no bitmap when the image
// cannot be created (including sizes above the context's limits).
std::unique_ptr<Bitmap> RenderDrawing(DrawingDatabase& drawing, int w, int h, bool keepRatio);

// The renderer's first pass over the drawing, without a context (entities
// that measure themselves while drawing do so), and the frame it gives: the
// union of the extents of the entities drawn, a default box when there is
// nothing to measure or a box around a lone point, grown by a 5% margin;
// for a sheet shown with its paper (view/LayoutView.h), the paper.
Extents MeasureDrawing(DrawingDatabase& drawing);

// The image size the options give for a framed box of this aspect
// (framed height / framed width). False when no image of that size can be made.
bool ImageSize(int w, int h, bool keepRatio, double aspect, int& width, int& height);

// The frame (MeasureDrawing) and the image size (ImageSize) the options
// give, without a context. False when no image of that size can be made.
bool FrameDrawing(DrawingDatabase& drawing, int w, int h, bool keepRatio, Extents& frame, int& width,
                  int& height);

// Sets the drawing's view for a W x H image of the frame, without a context:
// the frame centred, zoomed to fit (or, when fixedScale > 0, to that many
// pixels per drawing unit) about the image centre. Afterwards a draw loop
// emits window coordinates: x from the left edge, y from the bottom edge,
// in pixels, with the model-view matrix starting as a translation by
// (0, ViewShiftY()) about the image centre.
void FitView(DrawingDatabase& drawing, int W, int H, const Extents& frame, double fixedScale = 0);
constexpr float ViewShiftY() { return 0.5f; }

// One run of the draw loop over the drawing: sets up the view's model-view
// matrix and, unless the view is in its setup-only state, draws the entities
// into the canvas. everyEntity false is the measuring pass: the entities that
// only emit geometry (and measure without drawing) are passed over. The
// entities the pass's work budget cut short are left in drawing.cutShort.
void DrawLoop(DrawingDatabase& drawing, Canvas& canvas, bool everyEntity);
