/*
 * Turns quadratic spline runs and cubic curves into conic segments, and decides whether a font
 * family may stand for the one asked for. The curve functions append to the contour, so calls must
 * follow the order of the outline. The family test shares no state with them.
 */
#include "platform/GlyphSource.h"

#include <cctype>

void AppendQuadraticSpline(GlyphContour& contour, const GlyphOutlinePoint* q, size_t n) {
    if (!q || n < 2) return;
    // n points give n - 1 conics: (2,0), (4,2), (6,0) give one bending through (2,0) to (3,1) and
    // one through (4,2) to (6,0).
    for (size_t i = 0; i + 1 < n; ++i) {
        GlyphSegment s;
        s.kind = GlyphSegment::Conic;
        s.control = q[i];
        if (i + 2 < n)
            s.end = {(q[i].x + q[i + 1].x) * 0.5, (q[i].y + q[i + 1].y) * 0.5};
        else
            s.end = q[n - 1];
        contour.segments.push_back(s);
    }
}

void AppendCubicAsConics(GlyphContour& contour, GlyphOutlinePoint p0, GlyphOutlinePoint p1, GlyphOutlinePoint p2,
                         GlyphOutlinePoint p3) {
    auto mid = [](GlyphOutlinePoint a, GlyphOutlinePoint b) {
        return GlyphOutlinePoint{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    };
    // Repeated midpoints split the cubic at its middle; `m` lies on the curve and joins both
    // halves.
    const GlyphOutlinePoint a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const GlyphOutlinePoint ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
    // Each half (p0, a, ab, m) and (m, bc, c, p3) is approximated by one conic.
    auto conic = [](GlyphOutlinePoint q0, GlyphOutlinePoint q1, GlyphOutlinePoint q2, GlyphOutlinePoint q3) {
        // This control point is exact when the half is really a quadratic written as a cubic;
        // otherwise it is an approximation.
        return GlyphOutlinePoint{(3 * (q1.x + q2.x) - q0.x - q3.x) * 0.25,
                                 (3 * (q1.y + q2.y) - q0.y - q3.y) * 0.25};
    };
    contour.segments.push_back(GlyphSegment{GlyphSegment::Conic, conic(p0, a, ab, m), m});
    contour.segments.push_back(GlyphSegment{GlyphSegment::Conic, conic(m, bc, c, p3), p3});
}

namespace {

bool SameName(const char* a, const std::string& b) {
    if (!a) return false;
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both names must end together, or "Arial" would match "Arial Narrow".
    return a[i] == 0 && i == b.size();
}

// The families whose metrics another family has, as fontconfig's own
// metric aliases pair them.
const char* const kMetricTwins[][2] = {
    {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
    {"Arial Narrow", "Liberation Sans Narrow"}, {"Calibri", "Carlito"},
    {"Cambria", "Caladea"},
};

}  // namespace

bool FamilyAccepted(const char* got, const std::string& asked) {
    if (SameName(got, asked)) return true;
    // The pairs work one way: Liberation Sans is accepted for Arial, but not Arial for Liberation
    // Sans.
    for (const auto& twin : kMetricTwins)
        if (SameName(twin[0], asked) && SameName(got, twin[1])) return true;
    return false;
}
