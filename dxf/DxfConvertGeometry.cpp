// Conversion of the plain geometric records: LINE, POINT, CIRCLE, ARC,
// POLYLINE and LWPOLYLINE, 3DFACE.
#include "dxf/DxfConvert.h"

#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmLine.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"

namespace {
// The entity with its common properties; room for its vertices is taken once
// (up to two need none).
template <class T>
std::shared_ptr<T> Create(const mmObject& properties, size_t vertices) {
    auto e = std::make_shared<T>();
    e->CopyCommonProperties(properties);
    e->vertices.reserve(vertices);
    return e;
}

inline void Finish(mmObject& e) {
    e.UpdateExtents();
}
}  // namespace

EntityPtr ConvertDxfLine(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmLine>(properties, 2);
    e->AddVertex(rec.line.start.x, rec.line.start.y);
    e->AddVertex(rec.line.end.x, rec.line.end.y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfPoint(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmPointObj>(properties, 1);
    e->displayMode = 0;
    e->AddVertex(rec.point.position.x, rec.point.position.y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfCircle(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmCircle>(properties, 1);
    e->AddVertex(rec.circle.center.x, rec.circle.center.y);
    e->radius = rec.circle.radius;  // the setter's extents come once, below
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfArc(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmArc>(properties, 1);
    e->AddVertex(rec.arc.center.x, rec.arc.center.y);
    // The setters' extents come once, below.
    e->radius = rec.arc.radius;
    e->startAngle = rec.arc.startAngle;
    e->endAngle = rec.arc.endAngle;
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfPolyline(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    const auto& vs = rec.polyline.vertices;
    auto e = Create<mmPolyline>(properties, vs.size() + (rec.polyline.Closed() && !vs.empty() ? 1 : 0));
    for (const DxfPolylineVertex& v : vs) e->AddVertex(v.x, v.y);
    if (rec.polyline.Closed() && !vs.empty()) e->AddVertex(vs.front().x, vs.front().y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfFace(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmPolyline>(properties, 5);
    const DxfPoint* c = rec.face.corner;
    for (int i = 0; i < 4; ++i) e->AddVertex(c[i].x, c[i].y);
    e->AddVertex(c[0].x, c[0].y);
    Finish(*e);
    return e;
}
