// A single point (vertex 0), drawn as a dot inside a half-pixel circle, or
// as the figure of the drawing's point style (DrawPass::pointStyle).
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

    // 0: the drawing's point style (a dot in its half-pixel ring when the
    // style is plain); 2: the dot alone; 3: the ring alone (neither takes
    // the style: the points dimensions hold).
    uint16_t displayMode = 0;
};
