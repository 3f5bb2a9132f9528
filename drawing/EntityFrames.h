// The frames some entities are drawn as when what they show is not drawn:
// an OLE object's corners, an underlay's clip boundary. Both readers make
// them here.
#pragma once

#include "entities/mmObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The rectangle of an OLE frame's two opposite corners; empty when a
// corner is not finite or they do not span an area.
std::vector<Vertex2> OleFrameOutline(const Vertex2& upperLeft, const Vertex2& lowerRight);

// The frame an OLE object's stored data holds: after two bytes, its four
// corners (three little-endian doubles each: upper left, upper right, lower
// right, lower left), as the data both formats store begins. Empty when the
// data is shorter or the corners are not finite or span no area.
std::vector<Vertex2> OleDataFrameOutline(const uint8_t* data, size_t size);

// An underlay's clip boundary (in its own units; two points are opposite
// corners of a rectangle) placed at the insertion point, scaled and turned
// by `rotationDegrees`; empty when it spans no area or a value is not finite.
std::vector<Vertex2> UnderlayOutline(const Vertex2& insertion, double scaleX, double scaleY, double rotationDegrees,
                                     const std::vector<Vertex2>& boundary);

// A closed polyline round the outline, with `properties`; null for fewer
// than three points.
EntityPtr MakeFrame(const std::vector<Vertex2>& outline, const mmObject& properties);

// The notes of what is not drawn: an underlay without a clip boundary (its
// extent is in the file it shows, which is not read) and SHAPE entities
// (their shape files are not read).
constexpr const char* kUnderlayWithoutBoundaryNote = "underlays without a clip boundary: their extent is not stored";
constexpr const char* kShapeNotDrawnNote = "SHAPE: shape files are not read";
