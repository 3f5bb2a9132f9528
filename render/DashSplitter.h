// Splits polylines into the dashes of a line pattern: the one rule every
// backend dashes strokes by, so that the vector files show the dashes of
// the image.
//
// The pattern starts afresh with each polyline and runs on over its points
// (a closed polyline runs back to its first point). A dash becomes a segment
// (two points); a dot is as long as the line is wide, and so is a dash
// shorter than a dot, from where it starts.
#pragma once

#include "render/LinePattern.h"
#include "render/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class DashSplitter {
public:
    // Most steps (dashes, gaps, dots) one splitter walks; past them the rest
    // of every polyline is one solid segment a step.
    static constexpr uint32_t kMaxDashes = 1u << 16;

    // `pixels`: pixels per unit of the points; a dot is `lineWidth` pixels
    // long (at least 1). The pattern must have elements.
    DashSplitter(const LinePattern& pattern, double pixels, double lineWidth = 1);

    // Appends the dashes of the polyline p[0..n) to `out`, two points each.
    void Split(const CanvasPoint* p, size_t n, bool closed, std::vector<CanvasPoint>& out);

    // Step by step: Start a polyline at a point, then Walk to each next one.
    void Start(double x, double y);
    void Walk(double x, double y, std::vector<CanvasPoint>& out);
    // Goes on from another point, the pattern where it was.
    void MoveTo(double x, double y) {
        x_ = x;
        y_ = y;
    }
    // Steps taken so far, and starting the count again.
    uint32_t Steps() const { return steps_; }
    void ResetSteps() { steps_ = 0; }

private:
    const LinePattern& pattern_;
    double dot_;
    double x_ = 0, y_ = 0;
    size_t element_ = 0;
    double left_ = 0;  // of the current element
    uint32_t steps_ = 0;
};
