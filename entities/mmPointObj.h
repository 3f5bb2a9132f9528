// A single point (vertex 0), drawn as a dot inside a half-pixel circle.
#pragma once

#include "entities/mmObject.h"

class mmPointObj : public mmObject {
public:
    mmPointObj() { type = TypeCode::Point; }

    void Draw(Canvas& canvas, const BlockTable& blocks, const GlyphCache& glyphs, int mode, float scale,
              unsigned primitive, double originX, double originY) override;
    void UpdateGrips() override { GenericUpdateGrips(); }
    void UpdateExtents() override { GenericUpdateExtents(); }

    // Also takes the display mode when the source is a point.
    void CopyFrom(const mmObject& src);

    uint16_t displayMode = 0;
};
