// Proxy graphics: the primitives an application stores for its custom
// entities (DXF groups 310 after 92, the graphics of DWG entities), decoded
// into an mmProxy of ordinary entities. The data is a byte count, a count of
// chunks, then chunks of a byte size (its own eight header bytes included),
// a type and the type's fields, little-endian, padded to four bytes:
// circles, three-point circles, arcs, three-point arcs, polylines,
// polygons, meshes, shells, texts (8-bit and UTF-16), rays and lines of
// construction (passed over), and the records that change what follows:
// colour, true colour, lineweight, fill, and a stack of model transforms.
#pragma once

#include "entities/mmProxy.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class DrawingDatabase;

// Most primitives one entity's graphics may draw, and most points they
// may hold together: past them the rest is left out (and noted).
constexpr size_t kMaxProxyPrimitives = 1u << 16;
constexpr size_t kMaxProxyPoints = 1u << 20;

// The entity the graphics draw, its parts taking `properties` (layer,
// colour, width, line type) until a record changes them; null when they
// draw nothing. A chunk whose sizes run past the data, or past its own
// size, ends the decoding there, with a note in the drawing's notes; what
// came before is kept.
std::shared_ptr<mmProxy> DecodeProxyGraphics(const uint8_t* data, size_t size, const mmObject& properties,
                                             DrawingDatabase& db);
