/*
 * Feeds line vertices through a DashSplitter and sends the dashes to the wrapped canvas as line
 * pairs; other primitives pass straight through. Begin picks the mode, Vertex walks from the last
 * point to the new one, and End closes loops, so the calls must come in that order.
 */
#include "render/DashCanvas.h"

void DashCanvas::Begin(unsigned primitive) {
    dashing_ = primitive == prim::LineStrip || primitive == prim::LineLoop || primitive == prim::Lines;
    if (!dashing_) {
        inner_.Begin(primitive);
        return;
    }
    primitive_ = primitive;
    havePoint_ = pairOpen_ = false;
    splitter_.ResetSteps();
    inner_.Begin(prim::Lines);
}

void DashCanvas::WalkTo(double x, double y) {
    // Walk appends, so dashes left from the last segment would be drawn again.
    dashes_.clear();
    splitter_.Walk(x, y, dashes_);
    for (const CanvasPoint& p : dashes_) inner_.Vertex(p.x, p.y);
}

void DashCanvas::Vertex(float xf, float yf) {
    if (!dashing_) {
        inner_.Vertex(xf, yf);
        return;
    }
    const double x = xf, y = yf;
    if (primitive_ == prim::Lines) {
        // Each pair is a line of its own; the pattern runs on.
        if (!pairOpen_) {
            if (havePoint_)
                splitter_.MoveTo(x, y);
            else
                splitter_.Start(x, y);
            havePoint_ = pairOpen_ = true;
        } else {
            WalkTo(x, y);
            pairOpen_ = false;
        }
        return;
    }
    if (!havePoint_) {
        splitter_.Start(x, y);
        firstX_ = x;
        firstY_ = y;
        havePoint_ = true;
        return;
    }
    WalkTo(x, y);
}

void DashCanvas::End() {
    // The closing side is walked before the inner End, while the primitive is still open.
    if (dashing_ && primitive_ == prim::LineLoop && havePoint_) WalkTo(firstX_, firstY_);
    dashing_ = false;
    inner_.End();
}
