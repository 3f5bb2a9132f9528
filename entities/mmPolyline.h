// An open or closed chain of straight segments (closed: last vertex = first).
#pragma once

#include "entities/mmObject.h"

class mmPolyline : public mmObject {
public:
    mmPolyline() { type = TypeCode::Polyline; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }

};

// Appends the vertices of `o` relative to the origin. Shared by lines and
// polylines.
void AppendVertexChain(const mmObject& o, std::vector<CanvasPoint>& out, double originX, double originY);
// Strokes the vertices of `o` relative to the origin as one polyline in the
// entity's line pen.
void DrawVertexChain(const mmObject& o, Canvas& canvas, DrawPass& pass, float scale, double originX, double originY);

// Copies the common properties and appends every vertex of src to dst.
void CopyVertices(mmObject& dst, const mmObject& src);
