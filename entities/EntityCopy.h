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
