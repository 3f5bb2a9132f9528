// The object coordinate system of a 2D entity, from its extrusion by the
// arbitrary axis rule, and the projection of its points onto the plan.
#pragma once

#include "entities/mmObject.h"

#include <memory>

class mmEllipse;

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

    // A circle or arc (angles in radians; equal ends: the whole circle) of
    // these coordinates as the ellipse it is on the plan; null for values
    // that are not finite or a radius of 0 or less.
    std::shared_ptr<mmEllipse> Circle(double cx, double cy, double cz, double radius, double start,
                                      double end) const;

private:
    bool plain_ = true;
    double ax_[3] = {1, 0, 0}, ay_[3] = {0, 1, 0}, n_[3] = {0, 0, 1};
};
