// Puts polylines onto a page for the vector writers: window pixels become
// page points one to one, (x + dx, dy - y), rounded to eighths of a point
// (0.04 mm), and a point is left out when the line drawn without it passes
// within kTolerance of it (and of the points left out before it): the many
// short segments of small curves cost file size, not shape.
#pragma once

#include "render/ShapeSink.h"

#include <cmath>
#include <cstddef>
#include <vector>

class PolylineThinner {
public:
    // Largest distance in points by which leaving out points of a polyline
    // may move it (0.02 mm), and how many points one segment may stand for.
    static constexpr double kTolerance = 1.0 / 16;
    static constexpr size_t kMaxSkipped = 32;

    // Eighths of a point: cairo holds path coordinates in 256ths, which an
    // SVG file spells with six decimals; eighths take three at most.
    static double Round(double v) { return std::round(v * 8.0) / 8.0; }

    // Calls move(x, y) with the polyline's first point on the page and
    // line(x, y) with each point kept after it; nothing for fewer than two
    // points (a polyline of one point draws nothing, as on OpenGL).
    template <class Move, class Line>
    void Walk(const ImagePoint* p, size_t n, double dx, double dy, Move move, Line line) {
        auto page = [&](const ImagePoint& q) { return ImagePoint{Round(q.x + dx), Round(dy - q.y)}; };
        if (n < 2) return;
        ImagePoint anchor = page(p[0]);
        move(anchor.x, anchor.y);
        skipped_.clear();
        ImagePoint last = page(p[1]);
        auto covers = [&](const ImagePoint& to) {
            const double ex0 = to.x - anchor.x, ey0 = to.y - anchor.y, len2 = ex0 * ex0 + ey0 * ey0;
            auto near = [&](const ImagePoint& q) {
                const double px = q.x - anchor.x, py = q.y - anchor.y;
                double t = len2 > 0 ? (px * ex0 + py * ey0) / len2 : 0;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                const double ex = px - t * ex0, ey = py - t * ey0;
                return ex * ex + ey * ey <= kTolerance * kTolerance;
            };
            if (!near(last)) return false;
            for (const ImagePoint& q : skipped_)
                if (!near(q)) return false;
            return true;
        };
        for (size_t k = 2; k < n; ++k) {
            const ImagePoint q = page(p[k]);
            if (q.x == last.x && q.y == last.y) continue;
            if (skipped_.size() < kMaxSkipped && covers(q)) {
                skipped_.push_back(last);
            } else {
                line(last.x, last.y);
                anchor = last;
                skipped_.clear();
            }
            last = q;
        }
        line(last.x, last.y);
    }

private:
    std::vector<ImagePoint> skipped_;
};
