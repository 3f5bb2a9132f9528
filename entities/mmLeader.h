// A leader: a chain of segments (the path, smoothed through its points when
// the leader is a spline) with a filled arrowhead at its first point.
#pragma once

#include "entities/mmObject.h"

#include <cstddef>
#include <vector>

class mmLeader : public mmObject {
public:
    mmLeader() { type = TypeCode::Leader; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX,
              double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }

    // Most points a path keeps; a spline path emits kSplineSteps per span.
    static constexpr size_t kMaxPoints = 1 << 16;
    static constexpr int kSplineSteps = 8;

    // Makes the vertices: the path (through `points`, smoothed when `spline`),
    // then, with an arrowhead of `arrowSize` (> 0), its tip and two corners.
    // Points that are not finite numbers are left out. False when fewer than
    // two points remain.
    bool Build(const std::vector<Vertex2>& points, bool spline, bool arrowhead, double arrowSize);

    size_t PathCount() const { return pathCount; }
    bool HasArrowhead() const { return vertices.size() == pathCount + 3; }

private:
    size_t pathCount = 0;
};
