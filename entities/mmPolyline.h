// An open or closed chain of straight segments (closed: last vertex = first).
#pragma once

#include "entities/mmObject.h"

class mmPolyline : public mmObject {
public:
    mmPolyline() { type = TypeCode::Polyline; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
              unsigned primitive, double originX, double originY) override;
    void UpdateExtents() override { GenericUpdateExtents(); }

};

// Emits the vertices of `o` relative to the origin; opens and closes the
// primitive unless it is prim::TriangleFan. Shared by lines and polylines.
void DrawVertexChain(const mmObject& o, Canvas& canvas, unsigned primitive, double originX, double originY);

// Copies the common properties and appends every vertex of src to dst.
void CopyVertices(mmObject& dst, const mmObject& src);
