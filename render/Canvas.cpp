/*
 * Builds strokes, fills, dots and clips from Begin, Vertex and End calls and the stencil. Even-odd
 * areas take two steps: InvertLoops marks the inside in the stencil with colour off, then CoverBox
 * draws a box that passes only where the mark is set. Fill runs both together; a clip spreads them
 * over BeginClip and EndClip, with clipBox_ carrying the box between. An even-odd Fill inside a
 * clip would overwrite the clip's marks and switch the test off.
 */
#include "render/Canvas.h"

#include "drawing/LinePattern.h"
#include "render/DashCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

void Polylines(Canvas& canvas, unsigned primitive, const CanvasPoint* p, const size_t* ends, size_t count) {
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        canvas.Begin(primitive);
        for (size_t k = from; k < ends[i]; ++k) canvas.Vertex(p[k].x, p[k].y);
        canvas.End();
        from = ends[i];
    }
}

}  // namespace

void Canvas::Stroke(const CanvasPoint* p, const size_t* ends, size_t count, bool closed, const Pen& pen) {
    LineWidth(pen.width);
    const unsigned primitive = closed ? prim::LineLoop : prim::LineStrip;
    if (pen.pattern && !pen.pattern->elements.empty()) {
        // Polylines calls Begin for each polyline, which is what restarts the pattern on the
        // dashing canvas.
        DashCanvas dashed(*this, *pen.pattern, pen.patternPixels, pen.width);
        Polylines(dashed, primitive, p, ends, count);
        return;
    }
    Polylines(*this, primitive, p, ends, count);
}

void Canvas::InvertLoops(const CanvasPoint* p, const size_t* ends, size_t count, float box[4]) {
    ClearStencil(0);
    EnableStencil(true);
    ColorMask(false);
    // Each fragment fails the test and flips the stencil, so a pixel ends up marked when the fans
    // cover it an odd number of times. Inside both an outer loop and its hole it flips twice and
    // counts as outside. Colour writes stay off until the caller turns them on.
    StencilFunc(stencil::Never, 0, 1);
    StencilOp(stencil::Invert);
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const size_t n = count ? ends[count - 1] : 0;
    for (size_t k = 0; k < n; ++k) {
        minX = std::min(minX, p[k].x);
        minY = std::min(minY, p[k].y);
        maxX = std::max(maxX, p[k].x);
        maxY = std::max(maxY, p[k].y);
    }
    Polylines(*this, prim::TriangleFan, p, ends, count);
    // A 128 x 64 area gets a margin of about 2, so the box reaches past pixels the fans touched at
    // the rim.
    const float margin = std::max(maxX - minX, maxY - minY) / 64 + 1e-6f;
    box[0] = minX - margin;
    box[1] = minY - margin;
    box[2] = maxX + margin;
    box[3] = maxY + margin;
}

void Canvas::CoverBox(const float box[4]) {
    StencilFunc(stencil::Equal, 1, 1);
    // Wipes each mark as it is drawn over, so colouring and clearing take one pass.
    StencilOp(stencil::Zero);
    Begin(prim::Quads);
    Vertex(box[0], box[1]);
    Vertex(box[2], box[1]);
    Vertex(box[2], box[3]);
    Vertex(box[0], box[3]);
    End();
    EnableStencil(false);
}

void Canvas::Fill(const CanvasPoint* p, const size_t* ends, size_t count, FillRule rule) {
    if (count == 0 || ends[count - 1] == 0) return;
    if (rule == FillRule::Pieces) {
        // Quads and triangles together, other pieces as fans of their own.
        size_t from = 0;
        // Pieces of 4, 3 and 5 points give a quad, a triangle and, in the later loop, a fan;
        // pieces under 3 points draw nothing. The flag delays Begin so that a size that does not
        // occur opens no primitive.
        for (unsigned corners : {4u, 3u}) {
            bool open = false;
            from = 0;
            for (size_t i = 0; i < count; ++i) {
                if (ends[i] - from == corners) {
                    if (!open) Begin(corners == 4 ? prim::Quads : prim::Triangles);
                    open = true;
                    for (size_t k = from; k < ends[i]; ++k) Vertex(p[k].x, p[k].y);
                }
                from = ends[i];
            }
            if (open) End();
        }
        from = 0;
        for (size_t i = 0; i < count; ++i) {
            if (ends[i] - from > 4) {
                Begin(prim::TriangleFan);
                for (size_t k = from; k < ends[i]; ++k) Vertex(p[k].x, p[k].y);
                End();
            }
            from = ends[i];
        }
        return;
    }
    float box[4];
    InvertLoops(p, ends, count, box);
    ColorMask(true);
    CoverBox(box);
}

void Canvas::Dots(const CanvasPoint* p, size_t count, float size) {
    PointSize(size);
    Begin(prim::Points);
    for (size_t k = 0; k < count; ++k) Vertex(p[k].x, p[k].y);
    End();
}

void Canvas::BeginClip(const CanvasPoint* p, const size_t* ends, size_t count) {
    InvertLoops(p, ends, count, clipBox_);
    ColorMask(true);
    StencilFunc(stencil::Equal, 1, 1);
    // Strokes leave the marks as they are, so later strokes are clipped by the same area.
    StencilOp(stencil::Keep);
}

void Canvas::EndClip() {
    // The loops' stencil bits are cleared without drawing.
    ColorMask(false);
    CoverBox(clipBox_);
    ColorMask(true);
}
