// Moving an entity in place, class by class, as block definitions (to their
// base point) and hatch boundaries (to their anchor) need it.
#pragma once

#include "entities/mmObject.h"

// Adds (dx, dy) to every vertex, and to the control points of a
// spline. Extents are left to the caller.
void TranslateEntity(mmObject& e, double dx, double dy);
