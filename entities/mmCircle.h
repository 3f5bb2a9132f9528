// A circle: vertex 0 is the centre; drawn as 60 segments.
#pragma once

#include "entities/mmObject.h"

class mmCircle : public mmObject {
public:
    mmCircle() { type = TypeCode::Circle; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
              unsigned primitive, double originX, double originY) override;
    void UpdateExtents() override;

    void SetRadius(double r);

    // The circle outline of radius r around (cx, cy) for line width w pixels,
    // exactly as a circle entity emits it.
    static void Emit(Canvas& canvas, double centerX, double centerY, double radius, uint32_t lineWidth,
                     float scale, unsigned primitive, double originX, double originY);

    double radius = 0;
};
