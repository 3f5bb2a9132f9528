// The object coordinate system of a 2D entity, from its extrusion by the
// arbitrary axis rule, and the projection of its points onto the plan.
#pragma once

#include "entities/mmObject.h"

#include <memory>

class mmEllipse;
class mmHatch;
struct TextPlacement;

// Where a block reference stands on the plan: insertion point, scales,
// rotation (degrees) and the column step of its array.
struct BlockPlacement {
    double x = 0, y = 0;
    double xScale = 1, yScale = 1;
    double rotationDegrees = 0;
    double columnSpacing = 0, rowSpacing = 0;
};

class ObjectCoordinates {
public:
    // False (and the plan's own axes) for an extrusion of length 0 or one
    // that is not finite.
    bool Set(double nx, double ny, double nz);

    // The extrusion is (0, 0, 1): coordinates are those of the plan.
    bool Plain() const { return plain_; }
    // The plan point of (x, y, z) in object coordinates.
    Vertex2 ToPlan(double x, double y, double z = 0) const;
    // Seen from above, object coordinates turn clockwise: arcs and bulges
    // run the other way on the plan.
    bool Mirrored() const { return ax_[0] * ay_[1] - ax_[1] * ay_[0] < 0; }

    // The plan angle (degrees) of the direction at `degrees` in object
    // coordinates; the angle itself for a direction the plan does not show.
    double AngleToPlan(double degrees) const;

    // A text whose points lie at height `elevation` in these coordinates,
    // onto the plan: its points, its rotation and, seen mirrored, its
    // backwards flag (a mirrored text reads backwards; an aligned or fit one
    // swaps its two points so that it keeps running from the first).
    void ToPlan(TextPlacement& text, double elevation) const;
    // The plan rotation (degrees) of a multi-line text that runs along
    // (dx, dy) on the plan, or, when that is no direction, turned by
    // `rotationDegrees` in these coordinates; `backwards` when the plan
    // sees its face mirrored (the extrusion points down).
    double MTextRotation(double dx, double dy, double rotationDegrees, bool& backwards) const;
    // A block reference whose insertion point (x, y, z) is in these
    // coordinates, onto the plan: seen mirrored it is the reference mirrored
    // along its own x (negative x scale, rotation reflected, columns stepping
    // the other way).
    BlockPlacement ToPlan(double x, double y, double z, double xScale, double yScale, double rotationDegrees,
                          double columnSpacing, double rowSpacing) const;
    // The edges (absolute, before FinishBoundary) and the pattern of a hatch
    // whose boundary lies at height `elevation` in these coordinates, onto
    // the plan. Arcs become the ellipses they are seen as.
    void ToPlan(mmHatch& hatch, double elevation) const;

    // A circle or arc (angles in radians; equal ends: the whole circle) of
    // these coordinates as the ellipse it is on the plan; null for values
    // that are not finite or a radius of 0 or less.
    std::shared_ptr<mmEllipse> Circle(double cx, double cy, double cz, double radius, double start,
                                      double end) const;

private:
    bool plain_ = true;
    double ax_[3] = {1, 0, 0}, ay_[3] = {0, 1, 0}, n_[3] = {0, 0, 1};
};
