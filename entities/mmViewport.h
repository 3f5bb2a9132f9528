// A viewport shown by its outline: the vertices, closed back to the first.
#pragma once

#include "entities/mmObject.h"

class mmViewport : public mmObject {
public:
    mmViewport() { type = TypeCode::Viewport; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    // True when the point lies within tolerance of the closed outline.
    void UpdateExtents() override { GenericUpdateExtents(); }
};
