// A box in drawing or window coordinates, and the sentinels of a box that
// holds nothing.
#pragma once

struct Extents {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Whether the box holds anything: its minimum is not past its maximum on
// either axis (a box of NaNs holds nothing).
inline bool HoldsSomething(const Extents& e) { return e.minX <= e.maxX && e.minY <= e.maxY; }

// Grows `into` to hold `x`.
inline void Grow(Extents& into, const Extents& x) {
    if (x.minX < into.minX) into.minX = x.minX;
    if (x.minY < into.minY) into.minY = x.minY;
    if (x.maxX > into.maxX) into.maxX = x.maxX;
    if (x.maxY > into.maxY) into.maxY = x.maxY;
}

// Sentinel bounds: an entity with these extents has no geometry.
constexpr double kEmptyMin = 9999999999.0;
constexpr double kEmptyMax = -9999999999.0;
// An entity wider or taller than this counts as unbounded and is skipped.
constexpr double kUnboundedSize = 999999999.0;
