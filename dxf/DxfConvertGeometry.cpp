// Conversion of the plain geometric records: LINE, POINT, CIRCLE, ARC,
// POLYLINE and LWPOLYLINE, 3DFACE.
#include "dxf/DxfConvert.h"

#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmLine.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"

namespace {
template <class T>
std::shared_ptr<T> Create(const mmObject& properties) {
    auto e = std::make_shared<T>();
    e->CopyCommonProperties(properties);
    return e;
}

inline void Finish(mmObject& e) {
    e.UpdateGrips();
    e.UpdateExtents();
}
}  // namespace

EntityPtr ConvertDxfLine(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmLine>(properties);
    e->AddVertex(rec.line.start.x, rec.line.start.y);
    e->AddVertex(rec.line.end.x, rec.line.end.y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfPoint(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmPointObj>(properties);
    e->displayMode = 0;
    e->AddVertex(rec.point.position.x, rec.point.position.y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfCircle(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmCircle>(properties);
    e->AddVertex(rec.circle.center.x, rec.circle.center.y);
    e->SetRadius(rec.circle.radius);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfArc(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmArc>(properties);
    e->AddVertex(rec.arc.center.x, rec.arc.center.y);
    e->SetRadius(rec.arc.radius);
    e->SetStartAngle(rec.arc.startAngle);
    e->SetEndAngle(rec.arc.endAngle);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfPolyline(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmPolyline>(properties);
    const auto& vs = rec.polyline.vertices;
    e->vertices.reserve(vs.size() + 1);
    e->grips.reserve(vs.size() + 1);
    for (const DxfPolylineVertex& v : vs) e->AddVertex(v.x, v.y);
    if (rec.polyline.Closed() && !vs.empty()) e->AddVertex(vs.front().x, vs.front().y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfFace(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmPolyline>(properties);
    const DxfPoint* c = rec.face.corner;
    for (int i = 0; i < 4; ++i) e->AddVertex(c[i].x, c[i].y);
    e->AddVertex(c[0].x, c[0].y);
    Finish(*e);
    return e;
}
