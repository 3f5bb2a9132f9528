// A circle: vertex 0 is the centre; drawn as 60 segments.
#pragma once

#include "entities/mmObject.h"

class mmCircle : public mmObject {
public:
    mmCircle() { type = TypeCode::Circle; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    void UpdateExtents() override;

    void SetRadius(double r);

    // The circle of radius r around (cx, cy) for line width w pixels,
    // exactly as a circle entity draws it: a stroke in the pass's line pen,
    // or the pieces of a band when wider than a pixel.
    static void Emit(Canvas& canvas, DrawPass& pass, double centerX, double centerY, double radius,
                     uint32_t lineWidth, float scale, double originX, double originY);
    // The points of the thin circle, relative to the origin.
    static void AppendRing(std::vector<CanvasPoint>& out, double centerX, double centerY, double radius,
                           float scale, double originX, double originY);

    double radius = 0;
};
