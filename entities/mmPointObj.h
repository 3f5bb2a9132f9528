// A single point (vertex 0), drawn as a dot inside a half-pixel circle.
#pragma once

#include "entities/mmObject.h"

class mmPointObj : public mmObject {
public:
    mmPointObj() { type = TypeCode::Point; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }


    uint16_t displayMode = 0;
};
