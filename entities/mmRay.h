// A ray (from its base point on) or a construction line (both ways): drawn
// across the image at any scale, with no extents of its own, so it never
// widens the drawing's frame. Vertex 0 is the base point. Not drawn inside
// blocks (a reference measures what it draws).
#pragma once

#include "entities/mmObject.h"

#include <memory>

class mmRay : public mmObject {
public:
    mmRay() { type = TypeCode::Ray; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    // Always empty.
    void UpdateExtents() override { extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax}; }

    // How far the line is drawn from its base, in pixels: past any image.
    static constexpr double kReachPixels = 1 << 20;

    double directionX = 1, directionY = 0;  // unit length on the plan
    bool bothWays = false;
};

// The ray (bothWays false) or line from the base point along the direction
// (its plan part); null when a value is not finite or the direction has no
// plan part.
std::shared_ptr<mmRay> MakeRay(double baseX, double baseY, double directionX, double directionY, bool bothWays);
