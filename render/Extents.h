// A box in drawing or window coordinates, and the sentinels of a box that
// holds nothing.
#pragma once

struct Extents {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Sentinel bounds: an entity with these extents has no geometry.
constexpr double kEmptyMin = 9999999999.0;
constexpr double kEmptyMax = -9999999999.0;
// An entity wider or taller than this counts as unbounded and is skipped.
constexpr double kUnboundedSize = 999999999.0;
