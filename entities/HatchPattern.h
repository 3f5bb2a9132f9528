// The pattern of a hatch that is not solid: families of parallel lines, each
// through base + k * offset for every integer k, along `angle`, dashed by its
// elements (positive dash, negative gap, 0 dot). Coordinates are those of the
// hatch's edges (relative to its anchor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/Canvas.h"

struct HatchPatternLine {
    double angle = 0;  // degrees
    double baseX = 0, baseY = 0;
    double offsetX = 0, offsetY = 0;
    std::vector<double> dashes;  // empty: a continuous line
};

struct HatchPattern {
    // Most line families and dash elements kept from a file.
    static constexpr size_t kMaxLines = 64;
    static constexpr size_t kMaxDashes = 16;
    // Most segments one hatch draws in one pass; further lines are left out.
    static constexpr uint32_t kMaxSegments = 1u << 18;

    std::vector<HatchPatternLine> lines;

    // Appends a family, or drops it when a value is not finite, the offset
    // has no part across the lines or there are too many families; dashes
    // past kMaxDashes are dropped.
    void Add(const HatchPatternLine& line);
    // Maps every family by x' = a x + b y, y' = c x + d y.
    void Transform(double a, double b, double c, double d);
    void Translate(double dx, double dy);

    // Appends the lines crossing the box (minX, minY) - (maxX, maxY),
    // relative to (ox, oy), each dash a polyline of two points (its end in
    // `ends`). False, appending nothing, when a family's lines lie closer
    // than a pixel at `scale` pixels per unit: the caller draws a light fill
    // instead.
    bool AppendLines(std::vector<CanvasPoint>& points, std::vector<size_t>& ends, double minX, double minY,
                     double maxX, double maxY, double scale, double ox, double oy) const;
};
