// Proxy graphics: the primitives an application stores for its custom
// entities (DXF groups 310 after 92, the graphics of DWG entities), decoded
// into an mmProxy of ordinary entities. The data is a byte count, a count of
// chunks, then chunks of a byte size (its own eight header bytes included),
// a type and the type's fields, little-endian, padded to four bytes:
// circles, three-point circles, arcs, three-point arcs, polylines,
// polygons, meshes, shells, texts (8-bit and UTF-16), rays and lines of
// construction, lightweight polylines, and the records that change what
// follows: colour (an index or a colour word), layer and line type (by their
// place in the drawing's tables), lineweight, line type scale, fill (closed
// shapes filled while it is on), a stack of model transforms and a stack of
// clip areas.
#pragma once

#include "entities/mmProxy.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class DrawingDatabase;
struct RawEntityProperties;

// Most primitives one entity's graphics may draw, and most points they
// may hold together: past them the rest is left out (and noted).
constexpr size_t kMaxProxyPrimitives = 1u << 16;
constexpr size_t kMaxProxyPoints = 1u << 20;
// Most clip areas one entity's graphics may push, and most points they may
// hold together (each area is cut into pieces again at every draw).
constexpr size_t kMaxProxyClips = 1024;
constexpr size_t kMaxProxyClipPoints = 1u << 16;

// The entity the graphics draw, null when they draw nothing. Its parts
// start from the entity's properties as stored (`raw`: layer, colour, line
// type, lineweight), which the records change, and resolve as every entity
// does (`inBlock`: the entity belongs to a block); the entity itself takes
// the resolved `properties`. A chunk whose size runs past the data ends the
// decoding there; a chunk whose fields run past its own size, or of a type
// not known, is passed over alone. Each leaves a note in the drawing's
// notes; what came before and after is kept.
std::shared_ptr<mmProxy> DecodeProxyGraphics(const uint8_t* data, size_t size, const RawEntityProperties& raw,
                                             bool inBlock, const mmObject& properties, DrawingDatabase& db);
