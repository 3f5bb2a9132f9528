// A multiline: its elements, each a chain of segments at its own offset
// along the miters of the vertices. The vertices hold the elements one after
// the other; elementEnds gives where each ends.
#pragma once

#include "entities/mmObject.h"

#include <cstddef>
#include <vector>

class mmMLine : public mmObject {
public:
    mmMLine() { type = TypeCode::MLine; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX,
              double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }

    // Most points kept over all elements.
    static constexpr size_t kMaxPoints = 1 << 20;

    // Appends an element through `points` (closed: back to its first point).
    // Points that are not finite numbers are left out; false when the element
    // would pass kMaxPoints.
    bool AddElement(const std::vector<Vertex2>& points, bool closed);

    std::vector<size_t> elementEnds;
    // The colour (RGB word) of each element from the multiline's style;
    // elements past its end take the entity's colour.
    std::vector<uint32_t> elementRgb;
};
