// A circular arc running counterclockwise from the start to the end angle
// (degrees); vertex 0 is the centre. Drawn as 60 segments whatever the sweep.
#pragma once

#include "entities/mmObject.h"

class mmArc : public mmObject {
public:
    mmArc() { type = TypeCode::Arc; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    // The box of the end points and of the quadrant points (0, 90, 180, 270
    // degrees) the sweep passes.
    void UpdateExtents() override;

    void SetRadius(double r);
    void SetStartAngle(double degrees);
    void SetEndAngle(double degrees);

    // An angle (radians) far outside a few turns is brought into one turn,
    // and one that is not finite becomes 0, so loops that add turns stay
    // short (adding a turn to 1e20 changes nothing). Angles of ordinary
    // drawings are never touched.
    static double TameRadians(double a);

    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
};
