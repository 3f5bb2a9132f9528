// Moving, scaling and rotating an entity in place, class by class, as block
// references and hatches need it. Each call ends with UpdateExtents of the
// entity.
#pragma once

#include "entities/mmObject.h"

class GlyphCache;

// Adds (dx, dy) to every vertex, and to the control points of a spline.
// Extents are left to the caller.
void TranslateEntity(mmObject& e, double dx, double dy);

// Every vertex (x, y) becomes (fx·x, fy·y). Circles and arcs take radius
// |fy|, and a mirroring scale mirrors an arc's angles; spline control points
// are scaled; a text's height, a dimension's measurement text's too, is
// multiplied by |fy| (laid out again with the glyph cache when one is given);
// a hatch rescales its boundary; a nested reference composes the scale into
// its own.
void ScaleEntity(mmObject& e, double fx, double fy, const GlyphCache* glyphs = nullptr);

// Counterclockwise rotation by the angle (degrees) about (0, 0): vertices,
// arc angles, spline control points, text rotation (a dimension's
// measurement text's too), hatch boundaries, and a nested reference's own
// rotation.
void RotateEntity(mmObject& e, double degrees, const GlyphCache* glyphs = nullptr);
