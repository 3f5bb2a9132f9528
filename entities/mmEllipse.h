// An ellipse or elliptic arc: vertex 0 is the centre; the curve is
// centre + cos(t) * major + sin(t) * minor for t running counterclockwise
// from startParam to endParam (radians; equal ends make the whole ellipse).
// The two axes are conjugate semi-diameters, so any linear map of the plan
// (block scales, mirrors, rotations) maps them to the axes of the image.
#pragma once

#include "entities/mmObject.h"

#include <memory>

class mmEllipse : public mmObject {
public:
    mmEllipse() { type = TypeCode::Ellipse; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    // Vertex 0 is the centre.
    // The box of the curve: its ends and the extreme points the sweep passes.
    void UpdateExtents() override;

    // The parameter range as drawn: start in [0, 2 pi), sweep in (0, 2 pi].
    void Sweep(double& start, double& sweep) const;
    // The point at parameter t, in drawing units.
    Vertex2 PointAt(double t) const;

    // Applies x' = a x + b y, y' = c x + d y to both axes.
    void TransformAxes(double a, double b, double c, double d);

    // Most chords an ellipse is ever drawn with.
    static constexpr int kMaxSegments = 120;

    double majorX = 0, majorY = 0;
    double minorX = 0, minorY = 0;
    double startParam = 0, endParam = 0;
};

// An ellipse from the fields both readers hold: the centre, the end of the
// major axis relative to it and the extrusion (all in world coordinates), the
// minor-to-major ratio and the start and end parameters (radians). The minor
// axis is ratio * (extrusion x major); both axes are projected onto the plan.
// A ratio above 1 (the "minor" axis the longer) is normalised: the axes
// swap and the parameters move back a quarter turn, which draws the same
// curve; `normalised` (when given) is set then. Null for values no drawing
// holds: a coordinate or parameter that is not finite, a ratio not above 0,
// an axis of length 0 or not finite, or an extrusion of length 0.
std::shared_ptr<mmEllipse> MakeEllipse(double centerX, double centerY, double majorX, double majorY, double majorZ,
                                       double normalX, double normalY, double normalZ, double ratio,
                                       double startParam, double endParam, bool* normalised = nullptr);

// A hatch boundary edge of an elliptic arc (plan coordinates): centre, the
// major axis end relative to it, the ratio, and the start and end parameters
// in degrees. A clockwise edge (counterclockwise flag 0) keeps its
// parameters mirrored, as boundary arcs do: it runs clockwise from -start to
// -end, which is the counterclockwise run from start to end with the minor
// axis reversed. Null for the values MakeEllipse refuses.
std::shared_ptr<mmEllipse> MakeEllipseEdge(double centerX, double centerY, double majorX, double majorY, double ratio,
                                           double startDeg, double endDeg, bool counterclockwise);
