// A stroke wider than a pixel as the convex pieces a pen draws: a band of
// the width square to each segment (measured in window pixels whatever the
// transform), the pen's joins where consecutive segments turn (round: a
// disc; mitred: the outer edges' meeting point, bevelled past kMiterLimit;
// bevelled: the triangle of the outer corners), and the pen's caps at the
// ends (butt: none; square: half the width beyond; round: a disc). The pieces are in the stroke's own coordinates, ready for a
// FillRule::Pieces fill under the same transform.
#pragma once

#include "render/Affine2D.h"
#include "render/Canvas.h"

#include <cstddef>
#include <vector>

class WideStroke {
public:
    // `toWindow` maps the stroke's coordinates to pixels (its translation
    // does not matter); `width` is in pixels.
    WideStroke(const Affine2D& toWindow, float width, LineCap cap, LineJoin join = LineJoin::Round);

    // Whether the transform can be undone (a collapsed one draws nothing).
    bool Usable() const { return usable_; }
    // Appends the pieces of the polyline p[0..n) (closed: back to p[0]).
    void Append(const CanvasPoint* p, size_t n, bool closed, std::vector<CanvasPoint>& points,
                std::vector<size_t>& ends) const;

private:
    // A window-space offset as one in the stroke's coordinates.
    CanvasPoint Back(double wx, double wy) const;
    void Disc(CanvasPoint at, std::vector<CanvasPoint>& points, std::vector<size_t>& ends) const;
    // The join at `at` from a segment of window direction (px, py) to one of
    // (ux, uy), when the turn shows.
    void Join(CanvasPoint at, double px, double py, double ux, double uy, std::vector<CanvasPoint>& points,
              std::vector<size_t>& ends) const;

    Affine2D m_;
    double ia_ = 1, ib_ = 0, ic_ = 0, id_ = 1;  // the inverse of the linear part
    double half_;
    LineCap cap_;
    LineJoin join_;
    bool usable_ = false;
    int discSides_ = 8;
};
