// What an application stored as the graphics of its custom entity (proxy
// graphics), decoded into ordinary entities: each part draws in its own
// colour and line type, in the order stored, those under a clip area only
// inside it.
#pragma once

#include "entities/mmObject.h"

#include <vector>

class mmProxy : public mmObject {
public:
    mmProxy() { type = TypeCode::Proxy; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const override;
    // The box of the parts' boxes.
    void UpdateExtents() override;

    std::vector<EntityPtr> parts;
    // For each part the clip area it is drawn inside (an index of `clips`),
    // -1 for none.
    std::vector<int32_t> partClips;
    // Clip areas: loops in the drawing's coordinates.
    std::vector<std::vector<Vertex2>> clips;
};
