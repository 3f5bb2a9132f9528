// Conversion of SOLID and TRACE records, and of RAY and XLINE.
#include "dxf/DxfConvert.h"

#include "entities/mmRay.h"
#include "entities/mmSolid.h"

EntityPtr ConvertDxfSolid(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    const DxfPoint* c = rec.solid.corner;
    // A corner 4 left out is corner 3: a triangle.
    const DxfPoint& fourth = rec.solid.cornerCount > 3 ? c[3] : c[2];
    const Vertex2 corners[4] = {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {fourth.x, fourth.y}};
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
