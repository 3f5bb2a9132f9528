// Conversion of the plain geometric records: LINE, POINT, CIRCLE, ARC,
// POLYLINE and LWPOLYLINE, 3DFACE.
#include "dxf/DxfConvert.h"

#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmLine.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"
#include "entities/mmPolyline2D.h"

namespace {
// The entity with its common properties; room for its vertices and grips is
// taken once.
template <class T>
std::shared_ptr<T> Create(const mmObject& properties, size_t vertices, size_t grips) {
    auto e = std::make_shared<T>();
    e->CopyCommonProperties(properties);
    e->vertices.reserve(vertices);
    e->grips.reserve(grips);
    return e;
}

inline void Finish(mmObject& e) {
    e.UpdateGrips();
    e.UpdateExtents();
}
}  // namespace

EntityPtr ConvertDxfLine(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmLine>(properties, 2, 3);
    e->AddVertex(rec.line.start.x, rec.line.start.y);
    e->AddVertex(rec.line.end.x, rec.line.end.y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfPoint(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmPointObj>(properties, 1, 1);
    e->displayMode = 0;
    e->AddVertex(rec.point.position.x, rec.point.position.y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfCircle(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmCircle>(properties, 1, 5);
    e->AddVertex(rec.circle.center.x, rec.circle.center.y);
    e->radius = rec.circle.radius;  // the setter's grips and extents come once, below
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfArc(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmArc>(properties, 1, 7);
    e->AddVertex(rec.arc.center.x, rec.arc.center.y);
    // The setters' grips and extents come once, below.
    e->radius = rec.arc.radius;
    e->startAngle = rec.arc.startAngle;
    e->endAngle = rec.arc.endAngle;
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfPolyline(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    const auto& vs = rec.polyline.vertices;
    bool curved = rec.polyline.hasWidths;
    for (size_t i = 0; i < vs.size() && !curved; ++i) curved = vs[i].bulge != 0;
    if (curved) {
        // Arcs and bands: the points with their bulges and widths.
        std::vector<PolylinePoint> points(vs.size());
        for (size_t i = 0; i < vs.size(); ++i)
            points[i] = PolylinePoint{vs[i].x, vs[i].y, vs[i].bulge, vs[i].startWidth, vs[i].endWidth};
        EntityPtr e = MakePolylineOfPoints(points, rec.polyline.Closed());
        e->CopyCommonProperties(properties);
        return e;
    }
    auto e = Create<mmPolyline>(properties, vs.size() + 1, vs.size() + 1);
    for (const DxfPolylineVertex& v : vs) e->AddVertex(v.x, v.y);
    if (rec.polyline.Closed() && !vs.empty()) e->AddVertex(vs.front().x, vs.front().y);
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfFace(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    auto e = Create<mmPolyline>(properties, 5, 5);
    const DxfPoint* c = rec.face.corner;
    for (int i = 0; i < 4; ++i) e->AddVertex(c[i].x, c[i].y);
    e->AddVertex(c[0].x, c[0].y);
    Finish(*e);
    return e;
}
