// A filled triangle or quadrilateral (SOLID, TRACE): four corners as
// vertices in file order, the outline running 1, 2, 4, 3; a triangle
// repeats its third corner. Filled as the triangles 1 2 3 and 2 3 4.
#pragma once

#include "entities/mmObject.h"

class mmSolid : public mmObject {
public:
    mmSolid() { type = TypeCode::Solid; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale,
               double originX, double originY) const override;
    bool AppendOutline(std::vector<CanvasPoint>& out, DrawPass& pass, float scale, double originX,
                       double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }
};

// The solid of four corners (file order), or null when a coordinate is not finite.
EntityPtr MakeSolid(const Vertex2 (&corners)[4]);
