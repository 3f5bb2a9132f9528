// What an application stored as the graphics of its custom entity (proxy
// graphics), decoded into ordinary entities: each part draws in its own
// colour and line type, in the order stored.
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
};
