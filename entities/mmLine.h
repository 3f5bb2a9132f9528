// A single straight segment: vertex 0 is the start, vertex 1 the end.
#pragma once

#include "entities/mmObject.h"

class mmLine : public mmObject {
public:
    mmLine() { type = TypeCode::Line; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }

};
