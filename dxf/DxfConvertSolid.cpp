// Conversion of SOLID and TRACE records, and of RAY and XLINE.
#include "dxf/DxfConvert.h"

#include "entities/ObjectCoordinates.h"
#include "entities/mmRay.h"
#include "entities/mmSolid.h"

EntityPtr ConvertDxfSolid(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    const DxfPoint* c = rec.solid.corner;
    // A corner 4 left out is corner 3: a triangle.
    const DxfPoint& fourth = rec.solid.cornerCount > 3 ? c[3] : c[2];
    // The corners are in the solid's object coordinates, at the height of the first.
    ObjectCoordinates ocs;
    ocs.Set(rec.solid.extrusion.x, rec.solid.extrusion.y, rec.solid.extrusion.z);
    const DxfPoint* at[4] = {&c[0], &c[1], &c[2], &fourth};
    Vertex2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = ocs.ToPlan(at[i]->x, at[i]->y, c[0].z);
    EntityPtr e = MakeSolid(corners);
    if (e) e->CopyCommonProperties(properties);
    return e;
}

EntityPtr ConvertDxfRay(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& destination) {
    if (destination.IsBlock()) return nullptr;  // not drawn inside blocks
    const DxfLineRecord& l = rec.line;
    auto e = MakeRay(l.start.x, l.start.y, l.end.x, l.end.y, rec.header.kind == DxfKind::XLine);
    if (!e) return nullptr;
    e->CopyCommonProperties(properties);
    return e;
}
