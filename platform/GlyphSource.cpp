/*
 * Turns a run of n quadratic spline points into n - 1 conic segments.
 */
#include "platform/GlyphSource.h"

void AppendQuadraticSpline(GlyphContour& contour, const GlyphOutlinePoint* q, size_t n) {
    if (!q || n < 2) return;
    for (size_t i = 0; i + 1 < n; ++i) {
        GlyphSegment s;
        s.kind = GlyphSegment::Conic;
        s.control = q[i];
        // With three points, q[0] bends to the midpoint of q[0] and q[1], then q[1] bends to q[2].
        if (i + 2 < n)
            s.end = {(q[i].x + q[i + 1].x) * 0.5, (q[i].y + q[i + 1].y) * 0.5};
        else
            s.end = q[n - 1];
        contour.segments.push_back(s);
    }
}
