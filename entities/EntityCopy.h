// Fresh copies of entities, each made with its own class's CopyFrom.
#pragma once

#include "entities/mmObject.h"

class GlyphCache;

// Copy of a hatch edge (line, polyline, circle, arc, spline); nullptr for an
// entity of any other class.
EntityPtr CopyEdge(const mmObject& src);

// Copy of a block entity as a block reference expands it: hatches, texts,
// multi-line texts, dimensions, block references, polylines, lines,
// circles, arcs and splines. Points, viewports and anything else give
// nullptr.
EntityPtr CopyEntity(const mmObject& src, const GlyphCache& glyphs);

// As CopyEntity, but a line, polyline, circle, arc or block reference is copied into `reuse`
// when that object is of the same class and held nowhere else: its arrays
// keep their capacity, so repeated copies allocate nothing. The copy is the
// same as a fresh one.
EntityPtr CopyEntityInto(const mmObject& src, const GlyphCache& glyphs, EntityPtr& reuse);

// The work a block reference spends on one copy of the entity: making it,
// moving it into place and drawing it, in units of about one vertex. Every
// entity counts a fixed cost and its vertices and grips; a circle or an arc
// the points it is drawn with, a spline the points it may be drawn with and
// their evaluation, a text its characters' outlines, a hatch its edges, a
// dimension its parts and text. A nested reference counts only itself: its
// own block is counted when it expands.
size_t CopyCost(const mmObject& entity);
