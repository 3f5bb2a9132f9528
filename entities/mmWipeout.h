// A wipeout: its boundary (the vertices, a closed polygon) filled with the
// background colour, hiding what was drawn before it.
#pragma once

#include "entities/mmObject.h"

class mmWipeout : public mmObject {
public:
    mmWipeout() { type = TypeCode::Wipeout; }

    // Fills the boundary (any simple or self-crossing polygon, even-odd) in
    // the fill colour.
    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX,
              double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }

    // The colour the boundary is filled with, 0..1 each.
    float fillRed = 1, fillGreen = 1, fillBlue = 1;
};
