// A fill bounded by loops of edge entities (lines, polylines, circles,
// arcs, ellipses, splines), even-odd so loops inside loops are holes: solid,
// or the lines of its pattern clipped to the same area.
#pragma once

#include "entities/HatchPattern.h"
#include "entities/mmObject.h"

#include <vector>

class mmHatch : public mmObject {
public:
    using Loop = std::vector<EntityPtr>;

    // One vertex (0, 0), the anchor the boundary is drawn relative to.
    mmHatch();

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    // Union of the edges' extents, offset by the anchor.
    void UpdateExtents() override;

    void AddLoop() { loops.emplace_back(); }
    // Numbers the edge and appends it to loop `loop`; an edge for a loop that
    // does not exist is dropped.
    void AddEdge(const EntityPtr& edge, size_t loop);
    // Moves the anchor to the centre of the extents and makes every edge
    // relative to it. Also the rebuild after the edges were made absolute.
    void FinishBoundary();


    double AnchorX() const { return vertices.empty() ? 0 : vertices[0].x; }
    double AnchorY() const { return vertices.empty() ? 0 : vertices[0].y; }

    std::vector<Loop> loops;
    // A pattern hatch (solid false) draws its pattern's lines inside the
    // boundary, its boundary when the pattern has none, and a light fill
    // when the lines would lie closer than a pixel. The pattern is made
    // relative to the anchor with the edges (absolute until FinishBoundary).
    bool solid = true;
    HatchPattern pattern;

private:
    // The pattern's part of Draw, in the anchor's frame, the boundary's
    // loops in pass.loops.
    void DrawPattern(Canvas& canvas, DrawPass& pass, float scale) const;
};
