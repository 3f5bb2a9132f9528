#include "render/DashCanvas.h"

#include <algorithm>
#include <cmath>

void DashCanvas::Begin(unsigned primitive) {
    dashing_ = primitive == prim::LineStrip || primitive == prim::LineLoop || primitive == prim::Lines;
    if (!dashing_) {
        inner_.Begin(primitive);
        return;
    }
    primitive_ = primitive;
    havePoint_ = pairOpen_ = false;
    element_ = 0;
    left_ = std::fabs(pattern_.elements[0]);
    dashes_ = 0;
    inner_.Begin(prim::Lines);
}

void DashCanvas::Segment(double x0, double y0, double x1, double y1) {
    inner_.Vertex(float(x0), float(y0));
    inner_.Vertex(float(x1), float(y1));
}

void DashCanvas::Walk(double x, double y) {
    const double dx = x - x_, dy = y - y_;
    double length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0) || !std::isfinite(length)) {
        x_ = x;
        y_ = y;
        return;
    }
    const double ux = dx / length, uy = dy / length;
    double px = x_, py = y_;
    const size_t n = pattern_.elements.size();
    while (length > 0) {
        if (dashes_ >= kMaxDashes) {  // past the bound: solid
            Segment(px, py, x, y);
            break;
        }
        ++dashes_;  // every step counts, gaps too
        const double e = pattern_.elements[element_];
        if (e == 0) {  // a dot: a pixel long, taking no length of the pattern
            Segment(px, py, px + ux * dot_, py + uy * dot_);
            element_ = (element_ + 1) % n;
            left_ = std::fabs(pattern_.elements[element_]);
            continue;
        }
        const double step = std::min(left_, length);
        if (e > 0 && e < dot_) {
            // A dash shorter than a dot is drawn as one, from where it starts.
            if (left_ == e) Segment(px, py, px + ux * dot_, py + uy * dot_);
        } else if (e > 0) {
            Segment(px, py, px + ux * step, py + uy * step);
        }
        px += ux * step;
        py += uy * step;
        length -= step;
        left_ -= step;
        if (left_ <= 0) {
            element_ = (element_ + 1) % n;
            left_ = std::fabs(pattern_.elements[element_]);
        }
    }
    x_ = x;
    y_ = y;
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
            x_ = x;
            y_ = y;
            pairOpen_ = true;
        } else {
            Walk(x, y);
            pairOpen_ = false;
        }
        return;
    }
    if (!havePoint_) {
        x_ = firstX_ = x;
        y_ = firstY_ = y;
        havePoint_ = true;
        return;
    }
    Walk(x, y);
}

void DashCanvas::End() {
    if (dashing_ && primitive_ == prim::LineLoop && havePoint_) Walk(firstX_, firstY_);
    dashing_ = false;
    inner_.End();
}
