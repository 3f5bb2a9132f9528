/*
 * Cuts polylines into dashes by walking along them and writing each drawn piece as a pair of
 * points. Pattern elements above 0 are dashes, those below 0 gaps, and 0 is a dot. Start sets the
 * position and the first element; each Walk carries on with the element and length the last one
 * left, so a dash can run round a corner.
 */
#include "render/DashSplitter.h"

#include <algorithm>
#include <cmath>

namespace {

void Segment(std::vector<CanvasPoint>& out, double x0, double y0, double x1, double y1) {
    out.push_back({float(x0), float(y0)});
    out.push_back({float(x1), float(y1)});
}

}  // namespace

DashSplitter::DashSplitter(const LinePattern& pattern, double pixels, double lineWidth)
    : pattern_(pattern), dot_(pixels > 0 ? (lineWidth > 1 && lineWidth < 1e4 ? lineWidth : 1.0) / pixels : 0.0) {}

void DashSplitter::Start(double x, double y) {
    x_ = x;
    y_ = y;
    element_ = 0;
    left_ = std::fabs(pattern_.elements[0]);
}

void DashSplitter::Walk(double x, double y, std::vector<CanvasPoint>& out) {
    const double dx = x - x_, dy = y - y_;
    double length = std::sqrt(dx * dx + dy * dy);
    // The negated test also catches NaN; the position moves on and the pattern stays where it was.
    if (!(length > 0) || !std::isfinite(length)) {
        x_ = x;
        y_ = y;
        return;
    }
    const double ux = dx / length, uy = dy / length;
    double px = x_, py = y_;
    const size_t n = pattern_.elements.size();
    while (length > 0) {
        // Dots use up no length, so without this bound a pattern of dots alone would loop forever.
        if (steps_ >= kMaxDashes) {  // past the bound: solid
            Segment(out, px, py, x, y);
            break;
        }
        ++steps_;  // every step counts, gaps too
        const double e = pattern_.elements[element_];
        if (e == 0) {  // a dot: as long as the line is wide, taking no length of the pattern
            Segment(out, px, py, px + ux * dot_, py + uy * dot_);
            element_ = (element_ + 1) % n;
            left_ = std::fabs(pattern_.elements[element_]);
            continue;
        }
        // With elements 4 and -2, a first walk of 8 gives a dash to 4, a gap to 6 and a dash to 8,
        // leaving 2 of that dash for the next walk.
        const double step = std::min(left_, length);
        if (e > 0 && e < dot_) {
            // A dash shorter than a dot is drawn as one, from where it starts.
            if (left_ == e) Segment(out, px, py, px + ux * dot_, py + uy * dot_);
        } else if (e > 0) {
            Segment(out, px, py, px + ux * step, py + uy * step);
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

void DashSplitter::Split(const CanvasPoint* p, size_t n, bool closed, std::vector<CanvasPoint>& out) {
    if (n == 0) return;
    Start(p[0].x, p[0].y);
    for (size_t i = 1; i < n; ++i) Walk(p[i].x, p[i].y, out);
    if (closed) Walk(p[0].x, p[0].y, out);
}
