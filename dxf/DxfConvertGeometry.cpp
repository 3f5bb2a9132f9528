// Conversion of the plain geometric records: LINE, POINT, CIRCLE, ARC,
// POLYLINE and LWPOLYLINE, 3DFACE.
#include "dxf/DxfConvert.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/EntityFrames.h"
#include "drawing/ProxyGraphics.h"
#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmLine.h"
#include "entities/mmMesh.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"
#include "entities/mmPolyline2D.h"
#include "entities/ObjectCoordinates.h"
#include "entities/mmEllipse.h"
#include "render/Angles.h"

namespace {
// The entity with its common properties; room for its vertices is taken once
// (up to two need none).
template <class T>
std::shared_ptr<T> Create(const mmObject& properties, size_t vertices) {
    auto e = std::make_shared<T>();
    e->CopyCommonProperties(properties);
    // Capacity only: the list stays empty, and the callers append with AddVertex.
    e->vertices.reserve(vertices);
    return e;
}

// Called after the last vertex and field is set, since the extents are worked out from them.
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

namespace {

// True when the extrusion is (0, 0, -1): the plan seen from below, x mirrored.
bool FromBelow(const DxfPoint& n) { return n.x == 0 && n.y == 0 && n.z < 0; }

// The ellipse a circle or arc of any other extrusion is on the plan.
EntityPtr TiltedCircle(const DxfPoint& c, double r, const DxfPoint& n, double start, double end,
                       const mmObject& properties) {
    // The angles are in radians here; the circle conversion passes 0 and 0 for the full turn. A
    // null result is passed on, so nothing is created.
    ObjectCoordinates ocs;
    ocs.Set(n.x, n.y, n.z);
    auto e = ocs.Circle(c.x, c.y, c.z, r, start, end);
    if (e) e->CopyCommonProperties(properties);
    return e;
}

}  // namespace

// Sorts by extrusion: straight up keeps the centre, straight down mirrors it, and any other
// direction turns the circle into an ellipse. Only the sign of z counts, so the extrusion need not
// have unit length.
EntityPtr ConvertDxfCircle(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    const DxfPoint& n = rec.circle.extrusion;
    const bool plain = n.x == 0 && n.y == 0 && n.z > 0;
    if (!plain && !FromBelow(n)) return TiltedCircle(rec.circle.center, rec.circle.radius, n, 0, 0, properties);
    auto e = Create<mmCircle>(properties, 1);
    // Seen from below, a centre at (5, 2) lies at (-5, 2).
    e->AddVertex(plain ? rec.circle.center.x : -rec.circle.center.x, rec.circle.center.y);
    e->radius = rec.circle.radius;  // the setter's extents come once, below
    Finish(*e);
    return e;
}

EntityPtr ConvertDxfArc(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    const DxfPoint& n = rec.arc.extrusion;
    const bool plain = n.x == 0 && n.y == 0 && n.z > 0;
    // The record's angles are in degrees and TiltedCircle takes radians. The plain and mirrored
    // arcs below stay in degrees.
    constexpr double kDegree = kPi / 180;
    if (!plain && !FromBelow(n))
        return TiltedCircle(rec.arc.center, rec.arc.radius, n, rec.arc.startAngle * kDegree,
                            rec.arc.endAngle * kDegree, properties);
    auto e = Create<mmArc>(properties, 1);
    e->AddVertex(plain ? rec.arc.center.x : -rec.arc.center.x, rec.arc.center.y);
    // The setters' extents come once, below. Seen from below the
    // arc runs from 180 - end to 180 - start.
    e->radius = rec.arc.radius;
    // Mirroring x turns angle a into 180 - a and reverses the direction, so start and end change
    // places to keep the arc counterclockwise: 30 to 90 becomes 90 to 150. Results are not brought
    // into 0 to 360; an end of 200 gives a start of -20.
    e->startAngle = plain ? rec.arc.startAngle : 180 - rec.arc.endAngle;
    e->endAngle = plain ? rec.arc.endAngle : 180 - rec.arc.startAngle;
    Finish(*e);
    return e;
}

namespace {

// A polyface (flag 64) or polygon mesh (flag 16): its visible edges, in
// world coordinates seen in plan.
EntityPtr DxfMesh(const DxfPolylineRecord& p, const mmObject& properties, ConversionNotes& notes) {
    std::vector<Vertex2> points;
    std::shared_ptr<mmMesh> mesh;
    // A polyface mixes two kinds of vertex records in one list, positions and faces, which are
    // sorted apart first. A polygon mesh has positions only, arranged by the counts in its header.
    if (p.flags & 64) {
        std::vector<MeshFace> faces;
        for (const DxfPolylineVertex& v : p.vertices) {
            // Flag 128 without 64 marks a face record. Anything else is a position, and its place
            // among the positions is what the faces refer to.
            if ((v.flags & 128) && !(v.flags & 64)) {
                MeshFace f;
                // Handed on as read: DXF counts them from 1, uses 0 for an unused corner and a
                // negative sign for a hidden edge.
                for (int k = 0; k < 4; ++k) f.index[k] = v.face[k];
                faces.push_back(f);
            } else {
                points.push_back(Vertex2{v.x, v.y});
            }
        }
        size_t refused = 0;
        mesh = MakePolyfaceMesh(points, faces, refused);
        // Refused faces are noted even when the others still make a mesh; without any mesh the
        // record is also noted as not drawn.
        if (refused) notes.Note(kMeshFacesRefusedNote);
    } else {
        PolygonMeshPoints grid;
        for (const DxfPolylineVertex& v : p.vertices) grid.Add(v.flags, v.x, v.y);
        grid.SetHeader(p.flags, p.meshM, p.meshN, p.densityM, p.densityN);
        mesh = MakePolygonMesh(grid);
    }
    if (!mesh) {
        notes.NotDrawn(p.flags & 64 ? "POLYLINE (polyface mesh)" : "POLYLINE (polygon mesh)");
        return nullptr;
    }
    mesh->CopyCommonProperties(properties);
    return mesh;
}

}  // namespace

// Takes one of three routes: meshes to DxfMesh, polylines with arcs, widths or a tilted or
// mirrored plane to MakePolylineOfPoints, and the rest to a simple mmPolyline.
EntityPtr ConvertDxfPolyline(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& to) {
    if (rec.polyline.flags & (16 | 64)) return DxfMesh(rec.polyline, properties, to.drawing.notes);
    const auto& vs = rec.polyline.vertices;
    const DxfPoint& n = rec.polyline.extrusion;
    // 3D polylines and meshes (flags 8, 16, 64) are in world coordinates.
    const bool plain = (n.x == 0 && n.y == 0 && n.z > 0) || (rec.polyline.flags & (8 | 16 | 64)) != 0;
    // The loop stops at the first bulge, and does not run at all when widths or the extrusion have
    // already decided.
    bool curved = rec.polyline.hasWidths || !plain;
    for (size_t i = 0; i < vs.size() && !curved; ++i) curved = vs[i].bulge != 0;
    if (curved) {
        // Arcs and bands: the points with their bulges and widths, on the
        // plan through the object coordinates.
        ObjectCoordinates ocs;
        if (!plain) ocs.Set(n.x, n.y, n.z);
        // A mirrored plan reverses the sense of turning, so a bulge of 0.5 becomes -0.5. The
        // widths have no direction and stay as they are.
        const double turn = ocs.Mirrored() ? -1 : 1;
        std::vector<PolylinePoint> points(vs.size());
        for (size_t i = 0; i < vs.size(); ++i) {
            const Vertex2 p = plain ? Vertex2{vs[i].x, vs[i].y} : ocs.ToPlan(vs[i].x, vs[i].y, rec.polyline.elevation);
            points[i] = PolylinePoint{p.x, p.y, turn * vs[i].bulge, vs[i].startWidth, vs[i].endWidth};
        }
        // Closing is passed as a flag here, because the last point's bulge and widths describe the
        // closing segment; the straight route below repeats the first vertex instead.
        EntityPtr e = MakePolylineOfPoints(points, rec.polyline.Closed());
        e->CopyCommonProperties(properties);
        return e;
    }
    // A closed square takes room for 5 vertices, the fifth repeating the first. The test for empty
    // keeps front() from being called on an empty list.
    auto e = Create<mmPolyline>(properties, vs.size() + (rec.polyline.Closed() && !vs.empty() ? 1 : 0));
    for (const DxfPolylineVertex& v : vs) e->AddVertex(v.x, v.y);
    if (rec.polyline.Closed() && !vs.empty()) e->AddVertex(vs.front().x, vs.front().y);
    Finish(*e);
    return e;
}

// The drawing comes from the graphics stored with the proxy. Bad hexadecimal is noted and what was
// read before it is still decoded; only a null result counts as not drawn.
EntityPtr ConvertDxfProxy(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& to) {
    const DxfProxyRecord& p = rec.proxy;
    if (p.badHex) to.drawing.notes.Note("proxy graphics with groups 310 that are not hexadecimal cut short");
    auto e = DecodeProxyGraphics(p.graphics.data(), p.graphics.size(), rec.header, to.IsBlock(), properties,
                                 to.drawing);
    if (!e) to.drawing.notes.NotDrawn(p.name.empty() ? "ACAD_PROXY_ENTITY" : p.name);
    return e;
}

// Both kinds come down to an outline for MakeFrame: an OLE frame from two corners, an underlay
// from its placement and boundary. The name is noted whether or not a frame is made.
EntityPtr ConvertDxfFrame(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& to) {
    const DxfFrameRecord& f = rec.frame;
    std::vector<Vertex2> outline;
    if (rec.header.kind == DxfKind::OleFrame) {
        outline = OleFrameOutline({f.corner[0].x, f.corner[0].y}, {f.corner[1].x, f.corner[1].y});
    } else {
        std::vector<Vertex2> boundary;
        for (const DxfPoint& p : f.boundary) boundary.push_back({p.x, p.y});
        outline = UnderlayOutline({f.insertion.x, f.insertion.y}, f.scaleX, f.scaleY, f.rotation, boundary);
        // An empty boundary does not end the conversion: UnderlayOutline is still asked for an
        // outline, and the note tells of it.
        if (boundary.empty()) to.drawing.notes.Note(kUnderlayWithoutBoundaryNote);
    }
    EntityPtr e = MakeFrame(outline, properties);
    if (!e) to.drawing.notes.NotDrawn(f.name);
    else to.drawing.notes.Note(f.name + " drawn as its frame");
    return e;
}

EntityPtr ConvertDxfShape(const DxfEntityRecord&, const mmObject&, const DxfDestination& to) {
    to.drawing.notes.NotDrawn("SHAPE");
    to.drawing.notes.Note(kShapeNotDrawnNote);
    return nullptr;
}

EntityPtr ConvertDxfSubDMesh(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination& to) {
    // The faces at subdivision level 0, in plan.
    std::vector<Vertex2> points;
    // The faces refer to points by index, so each point is copied, in the record's order, even if
    // no face uses it.
    points.reserve(rec.subdMesh.points.size());
    for (const DxfPoint& p : rec.subdMesh.points) points.push_back(Vertex2{p.x, p.y});
    size_t refused = 0;
    auto mesh = MakeFaceListMesh(points, rec.subdMesh.faces, refused);
    if (refused) to.drawing.notes.Note(kMeshFacesRefusedNote);
    if (!mesh) {
        to.drawing.notes.NotDrawn("MESH");
        return nullptr;
    }
    mesh->CopyCommonProperties(properties);
    return mesh;
}

EntityPtr ConvertDxfFace(const DxfEntityRecord& rec, const mmObject& properties, const DxfDestination&) {
    const DxfPoint* c = rec.face.corner;
    // The low four bits each hide one edge, the first edge in bit 1: a value of 5 hides the first
    // and third. Any of them set needs separate edges, as a single polyline cannot leave gaps.
    if (rec.face.invisible & 15) {
        const Vertex2 corners[4] = {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
        auto mesh = MakeFaceEdges(corners, rec.face.invisible);
        if (mesh) mesh->CopyCommonProperties(properties);
        return mesh;
    }
    auto e = Create<mmPolyline>(properties, 5);
    for (int i = 0; i < 4; ++i) e->AddVertex(c[i].x, c[i].y);
    // Closes the outline. A DXF triangle repeats its third corner as the fourth, which only adds
    // an edge of no length.
    e->AddVertex(c[0].x, c[0].y);
    Finish(*e);
    return e;
}
