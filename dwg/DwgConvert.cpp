#include "dwg/DwgConvert.h"
#include "dwg/DwgExtendedData.h"

#include "render/AciPalette.h"
#include "render/DrawingColor.h"
#include "drawing/LineTypeTable.h"
#include "drawing/LineWeights.h"
#include "drawing/MLineStyleColors.h"
#include "drawing/DrawingDatabase.h"
#include "drawing/EntityProperties.h"
#include "drawing/MultiLeaderParts.h"
#include "entities/ReaderText.h"
#include "drawing/TextStyle.h"
#include "dwg/DwgEntities.h"
#include "dwg/DwgLayout.h"
#include "dwg/DwgMLineStyle.h"
#include "dwg/DwgMultiLeader.h"
#include "dwg/DwgSortEntsTable.h"
#include "dwg/DwgTableObjects.h"
#include "entities/BulgeToArc.h"
#include "entities/HatchArcEdge.h"
#include "entities/mmArc.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmViewport.h"
#include "entities/mmCircle.h"
#include "entities/mmDimension.h"
#include "entities/mmEllipse.h"
#include "entities/mmMesh.h"
#include "drawing/EntityFrames.h"
#include "drawing/ProxyGraphics.h"
#include "entities/mmHatch.h"
#include "drawing/RasterImage.h"
#include "dwg/DwgRasterObjects.h"
#include "entities/ImageBoundary.h"
#include "entities/mmLeader.h"
#include "entities/mmMLine.h"
#include "entities/mmWipeout.h"
#include "entities/mmLine.h"
#include "entities/TextGlyphRun.h"
#include "entities/TextPlacement.h"
#include "entities/mmMText.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"
#include "entities/mmPolyline2D.h"
#include "entities/mmRay.h"
#include "entities/ObjectCoordinates.h"
#include "entities/mmSolid.h"
#include "entities/mmSpline.h"
#include "entities/mmText.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// The state of one conversion of a decoded file into a drawing.
struct DwgConversion {
    explicit DwgConversion(DrawingDatabase& drawing, const DwgFile& file)
        : db(drawing), walkSteps(DwgWalkBudget(file)) {}

    DrawingDatabase& db;
    // Steps left for the walks through the object array (block entities from
    // first to last, polyline vertices): DwgWalkBudget.
    size_t walkSteps;
    // The raw properties of the entity being converted (reused, so that its
    // names keep their capacity).
    RawEntityProperties raw;
    // The raster images converted, waiting for their pictures.
    std::vector<PendingRasterImage> images;

    bool WalkStep() {
        if (walkSteps == 0) return false;
        --walkSteps;
        return true;
    }

};
double Degrees(double radians) { return radians * 180.0 / kPi; }

// Names of the file are 8-bit; each byte becomes the wide character of the
// same value.
std::wstring WideName(const std::string& s) {
    std::wstring w;
    w.reserve(s.size());
    for (unsigned char c : s) w.push_back(wchar_t(c));
    return w;
}

const DwgObject* Target(const DwgHandleRef* ref) { return ref ? ref->object : nullptr; }

// The name a block is drawn by. Anonymous blocks of one file may share a
// name ("*U" for every dynamic block of an R2004 file): theirs is made
// unique with the record's handle.
std::wstring BlockName(const DwgObject& record, const std::string& name, bool anonymous) {
    std::wstring w = WideName(name);
    if (anonymous) {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L"@%x", record.handle.value);
        w += suffix;
    }
    return w;
}

template <class T>
const T* TargetAs(const DwgHandleRef* ref) {
    const DwgObject* o = Target(ref);
    return o ? o->As<T>() : nullptr;
}

// The name of the entity's line type as a DXF entity would give it:
// BYLAYER, BYBLOCK or the name of the record it references (before R2000 the
// BYBLOCK and CONTINUOUS records are referenced like any other). A reference
// to no line type record draws solid.
std::string EntityLineTypeName(const DwgEntityCommon& c, int32_t release) {
    if (release <= kDwgR14) {
        if (c.lineTypeByLayer) return "BYLAYER";
    } else {
        switch (c.lineTypeFlags) {
        case 0: return "BYLAYER";
        case 1: return "BYBLOCK";
        case 2: return "CONTINUOUS";
        default: break;
        }
    }
    const DwgLineType* lineType = TargetAs<DwgLineType>(c.lineType);
    return lineType && !lineType->name.empty() ? lineType->name : std::string("CONTINUOUS");
}

// The properties the entity carries, into the conversion's raw record.
void FillRawProperties(DwgConversion& cv, const DwgObject& object) {
    const DwgEntityCommon& c = *object.entity;
    const int32_t release = object.file ? object.file->release : kDwgR13;
    RawEntityProperties& raw = cv.raw;
    const DwgLayer* layer = TargetAs<DwgLayer>(c.layer);
    if (layer) raw.layer = layer->name;
    else raw.layer.clear();
    raw.colorIndex = int32_t(c.color.value);
    raw.trueColor = c.color.trueRgb;
    raw.lineType = EntityLineTypeName(c, release);
    raw.lineTypeScale = c.lineTypeScale;
    // From R2000 on the entity has a weight of its own.
    raw.lineWeight = release >= kDwgR2000 ? DwgLineWeight(c.lineWeight) : -1;
    raw.invisible = (c.invisibility & 1) != 0;
}

void Finish(mmObject& e) {
    e.UpdateExtents();
}

double MirrorX(double x, bool mirror) { return mirror ? -x : x; }

// A line's points are in world coordinates, whatever its extrusion.
EntityPtr MakeLine(const DwgLineData& d, const mmObject& proto) {
    auto e = std::make_shared<mmLine>();
    e->CopyCommonProperties(proto);
    e->AddVertex(d.start.x, d.start.y);
    e->AddVertex(d.end.x, d.end.y);
    Finish(*e);
    return e;
}

EntityPtr MakePoint(const DwgPointData& d, const mmObject& proto) {
    auto e = std::make_shared<mmPointObj>();
    e->CopyCommonProperties(proto);
    e->AddVertex(d.point.x, d.point.y);
    Finish(*e);
    return e;
}

// A circle or arc whose extrusion is neither (0, 0, 1) nor (0, 0, -1): the
// ellipse it is on the plan; null for those two.
EntityPtr TiltedCircle(const DwgArcData& d, double start, double end, const mmObject& proto) {
    const DwgPoint3& n = d.extrusion;
    if (n.x == 0 && n.y == 0 && (n.z == 1.0 || n.z == -1.0)) return nullptr;
    ObjectCoordinates ocs;
    if (!ocs.Set(n.x, n.y, n.z) || ocs.Plain()) return nullptr;
    auto e = ocs.Circle(d.center.x, d.center.y, d.center.z, d.radius, start, end);
    if (!e) return nullptr;
    e->CopyCommonProperties(proto);
    return e;
}

EntityPtr MakeCircle(const DwgArcData& d, const mmObject& proto) {
    if (EntityPtr tilted = TiltedCircle(d, 0, 0, proto)) return tilted;
    auto e = std::make_shared<mmCircle>();
    e->CopyCommonProperties(proto);
    e->SetRadius(d.radius);
    e->AddVertex(MirrorX(d.center.x, d.extrusion.z == -1.0), d.center.y);
    Finish(*e);
    return e;
}

EntityPtr MakeArc(const DwgArcData& d, const mmObject& proto) {
    if (EntityPtr tilted = TiltedCircle(d, d.startAngle, d.endAngle, proto)) return tilted;
    auto e = std::make_shared<mmArc>();
    e->CopyCommonProperties(proto);
    const bool m = d.extrusion.z == -1.0;
    double start = Degrees(d.startAngle), end = Degrees(d.endAngle);
    if (m) {
        const double s = 180.0 - end;
        end = 180.0 - start;
        start = s;
    }
    e->startAngle = start;
    e->endAngle = end;
    e->radius = d.radius;
    e->AddVertex(MirrorX(d.center.x, m), d.center.y);
    Finish(*e);
    return e;
}

EntityPtr MakePolyline2D(DwgConversion& cv, const DwgObject& object, const DwgPolylineData& d,
                         const mmObject& proto) {
    // The points with their bulges (turned the other way when the object
    // coordinates are seen mirrored) and widths, on the plan.
    ObjectCoordinates ocs;
    ocs.Set(d.extrusion.x, d.extrusion.y, d.extrusion.z);
    const double turn = ocs.Mirrored() ? -1 : 1;
    std::vector<PolylinePoint> points;
    auto add = [&](const DwgVertexData& v) {
        const Vertex2 p = ocs.ToPlan(v.point.x, v.point.y, d.elevation);
        points.push_back(PolylinePoint{p.x, p.y, turn * v.bulge, v.startWidth, v.endWidth});
    };
    if (d.ownedCount == 0) {
        const DwgObject* first = Target(d.firstVertex);
        const DwgObject* last = Target(d.lastVertex);
        if (first && first->type == 10 && first->As<DwgVertexData>()) {
            const DwgFile& file = *object.file;
            for (size_t i = first->index; i < file.objects.size() && cv.WalkStep(); ++i) {
                const DwgObject& o = *file.objects[i];
                const DwgVertexData* v = o.type == 10 ? o.As<DwgVertexData>() : nullptr;
                if (!v) break;
                add(*v);
                if (&o == last) break;
            }
        }
    } else {
        for (const DwgHandleRef* r : d.owned)
            if (const DwgVertexData* v = TargetAs<DwgVertexData>(r)) add(*v);
    }
    EntityPtr e = MakePolylineOfPoints(points, (d.flags & 1) != 0);
    e->CopyCommonProperties(proto);
    return e;
}

// The vertex objects of a polyline, in order: those it owns (R2004 on), or
// the objects from its first vertex to its last (before), while they are of
// the vertex types given.
template <class F>
void ForEachVertexObject(DwgConversion& cv, const DwgObject& object, const DwgPolylineData& d,
                         std::initializer_list<uint32_t> types, F&& visit) {
    auto isVertex = [&](const DwgObject& o) {
        for (uint32_t t : types)
            if (o.type == t) return true;
        return false;
    };
    if (d.ownedCount == 0) {
        const DwgObject* first = Target(d.firstVertex);
        const DwgObject* last = Target(d.lastVertex);
        if (!first || !isVertex(*first)) return;
        const DwgFile& file = *object.file;
        for (size_t i = first->index; i < file.objects.size() && cv.WalkStep(); ++i) {
            const DwgObject& o = *file.objects[i];
            if (!isVertex(o)) break;
            visit(o);
            if (&o == last) break;
        }
    } else {
        for (const DwgHandleRef* r : d.owned)
            if (const DwgObject* o = Target(r); o && isVertex(*o)) visit(*o);
    }
}

// A 3D polyline (16): its VERTEX_3D points in plan, closed when its flags
// say, as the DXF reader draws a 3D polyline.
EntityPtr MakePolyline3D(DwgConversion& cv, const DwgObject& object, const DwgPolylineData& d,
                         const mmObject& proto) {
    std::vector<PolylinePoint> points;
    ForEachVertexObject(cv, object, d, {11}, [&](const DwgObject& o) {
        if (const auto* v = o.As<DwgVertexData>()) points.push_back(PolylinePoint{v->point.x, v->point.y, 0, 0, 0});
    });
    EntityPtr e = MakePolylineOfPoints(points, (d.closedFlags & 1) != 0);
    e->CopyCommonProperties(proto);
    return e;
}

// A polyface (29) or polygon mesh (30): its visible edges in plan.
EntityPtr MakeDwgMesh(DwgConversion& cv, const DwgObject& object, const DwgPolylineData& d, const mmObject& proto) {
    std::vector<Vertex2> points;
    std::shared_ptr<mmMesh> mesh;
    if (object.type == 29) {
        std::vector<MeshFace> faces;
        ForEachVertexObject(cv, object, d, {13, 14}, [&](const DwgObject& o) {
            if (const auto* v = o.As<DwgVertexData>()) points.push_back(Vertex2{v->point.x, v->point.y});
            if (const auto* f = o.As<DwgFaceRecordData>()) {
                MeshFace face;
                for (int k = 0; k < 4; ++k) face.index[k] = f->index[k];
                faces.push_back(face);
            }
        });
        size_t refused = 0;
        mesh = MakePolyfaceMesh(points, faces, refused);
        if (refused) cv.db.notes.Note(kMeshFacesRefusedNote);
    } else {
        PolygonMeshPoints grid;
        ForEachVertexObject(cv, object, d, {12}, [&](const DwgObject& o) {
            if (const auto* v = o.As<DwgVertexData>()) grid.Add(v->flags, v->point.x, v->point.y);
        });
        grid.SetHeader(d.flags, d.countM, d.countN, d.densityM, d.densityN);
        mesh = MakePolygonMesh(grid);
    }
    if (!mesh) {
        cv.db.notes.NotDrawn(object.type == 29 ? "POLYLINE (polyface mesh)" : "POLYLINE (polygon mesh)");
        return nullptr;
    }
    mesh->CopyCommonProperties(proto);
    return mesh;
}

EntityPtr MakeLwPolyline(const DwgLwPolylineData& d, const mmObject& proto) {
    ObjectCoordinates ocs;
    if (d.flags & 1) ocs.Set(d.normal.x, d.normal.y, d.normal.z);
    const double turn = ocs.Mirrored() ? -1 : 1;
    std::vector<PolylinePoint> points(d.points.size());
    for (size_t i = 0; i < d.points.size(); ++i) {
        PolylinePoint& p = points[i];
        const Vertex2 at = ocs.ToPlan(d.points[i].x, d.points[i].y, d.elevation);
        p.x = at.x;
        p.y = at.y;
        const double bulge = i < d.bulges.size() ? d.bulges[i] : 0.0;
        p.bulge = turn * bulge;
        p.startWidth = i < d.widths.size() ? d.widths[i].x : d.constWidth;
        p.endWidth = i < d.widths.size() ? d.widths[i].y : d.constWidth;
    }
    EntityPtr e = MakePolylineOfPoints(points, (d.flags & 512) != 0);
    e->CopyCommonProperties(proto);
    return e;
}

// Control points (vertex and control array, in single precision) and knots.
void FillSplineControls(mmSpline& e, const std::vector<DwgControlPoint>& points,
                        const std::vector<double>& knots) {
    for (const DwgControlPoint& p : points) {
        const float x = float(p.x), y = float(p.y);
        e.AddVertex(double(x), double(y));
        e.AddControlPoint(x, y, 0.0f);
    }
    for (double k : knots) e.AddKnot(float(k));
}

EntityPtr MakeSpline(const DwgSplineData& d, const mmObject& proto) {
    auto e = std::make_shared<mmSpline>();
    e->CopyCommonProperties(proto);
    e->order = mmSpline::OrderOfDegree(d.degree);
    if (!d.controlPoints.empty()) {
        FillSplineControls(*e, d.controlPoints, d.knots);
    } else {
        for (const DwgPoint3& p : d.fitPoints) e->vertices.push_back(Vertex2{p.x, p.y});
        e->FitSpline();
    }
    Finish(*e);
    return e;
}

EntityPtr MakeDwgEllipse(const DwgEllipseData& d, const mmObject& proto, ConversionNotes& notes) {
    bool normalised = false;
    auto e = MakeEllipse(d.center.x, d.center.y, d.majorAxis.x, d.majorAxis.y, d.majorAxis.z, d.extrusion.x,
                         d.extrusion.y, d.extrusion.z, d.axisRatio, d.startAngle, d.endAngle, &normalised);
    if (!e) {
        notes.NotDrawn("ELLIPSE");
        return nullptr;
    }
    if (normalised) notes.Note(kEllipseNormalisedNote);
    e->CopyCommonProperties(proto);
    return e;
}

// The face of the style a text refers to (the main face without one).
uint16_t DwgStyleFace(const DwgHandleRef* style, DrawingDatabase& db) {
    const DwgTextStyle* s = TargetAs<DwgTextStyle>(style);
    return s ? db.StyleFace(s->name) : 0;
}

EntityPtr MakeText(const DwgTextData& d, const mmObject& proto, DrawingDatabase& db) {
    const uint16_t face = DwgStyleFace(d.style, db);
    const GlyphCache& glyphs = db.FaceGlyphs(face);
    auto e = std::make_shared<mmText>(DrawnTextFromBytes(d.text, TextKind::Line, db.texts), glyphs);
    e->face = face;
    e->CopyCommonProperties(proto);
    TextPlacement p;
    p.insertX = d.insertion.x;
    p.insertY = d.insertion.y;
    p.alignX = d.alignment.x;
    p.alignY = d.alignment.y;
    p.hasAlignment = true;
    p.height = d.height;
    p.rotationDegrees = Degrees(d.rotation);
    p.widthFactor = d.widthFactor;
    p.obliqueDegrees = Degrees(d.oblique);
    // From R2000 on a text leaves out a width factor of 1 and an oblique
    // angle of 0 (data flags 16 and 4): as a DXF text that leaves out its
    // groups 41 and 51, it takes its style's. Its height is always stored.
    if (const DwgTextStyle* style = TargetAs<DwgTextStyle>(d.style))
        ApplyTextStyle(db.textStyles, style->name, !(d.dataFlags & 16), !(d.dataFlags & 4), p.height, p.widthFactor,
                       p.obliqueDegrees);
    p.generation = d.generation;
    p.horizontal = d.horizontalAlign;
    p.vertical = d.verticalAlign;
    ObjectCoordinates ocs;
    ocs.Set(d.extrusion.x, d.extrusion.y, d.extrusion.z);
    ocs.ToPlan(p, d.elevation);
    PlaceText(*e, p, glyphs);
    return e;
}




EntityPtr MakeMText(const DwgMTextData& d, const mmObject& proto, DrawingDatabase& db) {
    const uint16_t face = DwgStyleFace(d.style, db);
    const GlyphCache& glyphs = db.FaceGlyphs(face);
    const TextFaceResolver faces = db.FaceResolver(face);
    // A text in columns that gives no width of its own wraps at its columns' width.
    const double wrapWidth = d.rectWidth > 0 || d.columns.type == 0 ? d.rectWidth : d.columns.width;
    auto e = std::make_shared<mmMText>(
        WrapText(DrawnTextFromBytes(d.text, TextKind::Paragraphs, db.texts, &faces), glyphs, d.textHeight, 1.0,
                 wrapWidth),
        glyphs);
    e->face = face;
    e->CopyCommonProperties(proto);
    e->SetInsertionPoint(d.insertion.x, d.insertion.y);
    e->height = d.textHeight;
    e->lineSpacing = d.lineSpacingFactor > 0 ? d.lineSpacingFactor : 1.0;
    const std::u32string text = e->text;
    e->SetText(text, glyphs);
    // The insertion point and the direction are in world coordinates; the
    // extrusion tells which face the plan sees.
    ObjectCoordinates ocs;
    ocs.Set(d.extrusion.x, d.extrusion.y, d.extrusion.z);
    bool backwards = false;
    e->rotation = ocs.MTextRotation(d.xDirection.x, d.xDirection.y, 0, backwards);
    e->backwards = backwards;
    e->attachment = int16_t(d.attachment);
    if (e->vertices.empty()) e->SetInsertionPoint(0, 0);
    e->Layout(glyphs);
    FlowMTextColumns(*e, d.columns, glyphs);
    return e;
}


EntityPtr MakeInsert(const DwgInsertData& d, const mmObject& proto) {
    const DwgBlockRecord* block = TargetAs<DwgBlockRecord>(d.blockHeader);
    if (!block) return nullptr;
    const DwgObject& record = *Target(d.blockHeader);
    auto e = std::make_shared<mmBlockRef>();
    e->CopyCommonProperties(proto);
    ObjectCoordinates ocs;
    ocs.Set(d.extrusion.x, d.extrusion.y, d.extrusion.z);
    const BlockPlacement b = ocs.ToPlan(d.insertion.x, d.insertion.y, d.insertion.z, d.scale.x, d.scale.y,
                                        Degrees(d.rotation), d.columnSpacing, d.rowSpacing);
    e->AddVertex(b.x, b.y);
    e->SetBlockName(BlockName(record, block->name, block->anonymous));
    e->Scale(b.xScale, b.yScale, false);
    e->Rotate(b.rotationDegrees, false);
    e->SetArray(1, 1, b.columnSpacing, b.rowSpacing);  // the counts of a MINSERT follow
    return e;
}

EntityPtr EdgeLine(double x1, double y1, double x2, double y2, const mmObject& proto) {
    auto e = std::make_shared<mmPolyline>();
    e->CopyCommonProperties(proto);
    e->AddVertex(x1, y1);
    e->AddVertex(x2, y2);
    Finish(*e);
    return e;
}

EntityPtr EdgeArc(double cx, double cy, double r, double startDeg, double endDeg,
                  const mmObject& proto) {
    auto e = std::make_shared<mmArc>();
    e->CopyCommonProperties(proto);
    e->lineWidth = 1;
    e->AddVertex(cx, cy);
    e->SetRadius(r);
    e->SetStartAngle(startDeg);
    e->SetEndAngle(endDeg);
    Finish(*e);
    return e;
}

EntityPtr MakeHatch(const DwgHatchData& d, const mmObject& proto) {
    auto h = std::make_shared<mmHatch>();
    h->CopyCommonProperties(proto);
    for (size_t k = 0; k < d.paths.size(); ++k) {
        const DwgHatchPath& path = d.paths[k];
        h->AddLoop();
        if (path.flags & 2) {
            const auto& v = path.vertices;
            auto edge = [&](const DwgHatchVertex& a, const DwgHatchVertex& b) {
                const double bulge = path.hasBulges ? a.bulge : 0.0;
                if (bulge == 0.0) {
                    h->AddEdge(EdgeLine(a.x, a.y, b.x, b.y, proto), k);
                } else {
                    ArcFromBulge arc = BulgeToArc(bulge, Vertex2{a.x, a.y}, Vertex2{b.x, b.y});
                    h->AddEdge(EdgeArc(arc.centerX, arc.centerY, arc.radius, arc.startAngle,
                                       arc.endAngle, proto),
                               k);
                }
            };
            for (size_t i = 1; i < v.size(); ++i) edge(v[i - 1], v[i]);
            if (path.closed && !v.empty()) edge(v.back(), v.front());
        } else {
            for (const DwgHatchEdge& ed : path.edges) {
                switch (ed.type) {
                case 1:
                    h->AddEdge(EdgeLine(ed.a.x, ed.a.y, ed.b.x, ed.b.y, proto), k);
                    break;
                case 2:
                    if (ed.counterClockwise) {
                        h->AddEdge(EdgeArc(ed.a.x, ed.a.y, ed.radius, Degrees(ed.startAngle),
                                           Degrees(ed.endAngle), proto),
                                   k);
                    } else if (EntityPtr arc = ClockwiseArcEdge(ed.a.x, ed.a.y, ed.radius,
                                                                Degrees(ed.startAngle), Degrees(ed.endAngle))) {
                        arc->CopyCommonProperties(proto);
                        arc->lineWidth = 1;
                        h->AddEdge(arc, k);
                    }
                    break;
                case 4: {
                    auto s = std::make_shared<mmSpline>();
                    s->CopyCommonProperties(proto);
                    s->lineWidth = 1;
                    s->order = mmSpline::OrderOfDegree(ed.degree);
                    FillSplineControls(*s, ed.controlPoints, ed.knots);
                    Finish(*s);
                    h->AddEdge(s, k);
                    break;
                }
                case 3:
                    if (auto el = MakeEllipseEdge(ed.a.x, ed.a.y, ed.b.x, ed.b.y, ed.radius, Degrees(ed.startAngle),
                                                  Degrees(ed.endAngle), ed.counterClockwise != 0)) {
                        el->CopyCommonProperties(proto);
                        el->lineWidth = 1;
                        h->AddEdge(el, k);
                    }
                    break;
                default:  // unknown edges create nothing
                    break;
                }
            }
        }
    }
    h->solid = d.solidFill != 0;
    for (const DwgHatchDefLine& l : d.defLines) {
        HatchPatternLine p;
        p.angle = Degrees(l.angle);
        p.baseX = l.baseX;
        p.baseY = l.baseY;
        p.offsetX = l.offsetX;
        p.offsetY = l.offsetY;
        p.dashes.assign(l.dashes.begin(), l.dashes.begin() + std::min<size_t>(l.dashes.size(), HatchPattern::kMaxDashes));
        h->pattern.Add(p);
    }
    ObjectCoordinates ocs;
    ocs.Set(d.extrusion.x, d.extrusion.y, d.extrusion.z);
    ocs.ToPlan(*h, d.elevation);
    h->FinishBoundary();
    return h;
}

EntityPtr MakeDimension(const DwgConversion& cv, const DwgObject& object, const DwgDimensionData& d,
                        const mmObject& proto) {
    const DrawingDatabase& db = cv.db;
    auto dim = std::make_shared<mmDimension>();
    dim->InitParts();
    dim->CopyCommonProperties(proto);
    for (mmObject* part : dim->AllParts()) part->CopyCommonProperties(proto);

    std::string styleName = "Standard";
    if (d.dimStyle && d.dimStyle->absolute != 0)
        if (const DwgDimStyle* st = TargetAs<DwgDimStyle>(d.dimStyle)) styleName = st->name;
    const int32_t number = db.DimStyleNumber(styleName);
    const auto style = db.dimStyles.find(number);
    // The text in the face of the dimension style's text style.
    dim->dimText.face = cv.db.StyleFace(style != db.dimStyles.end() ? style->second.textStyle : "");
    const GlyphCache& glyphs = db.FaceGlyphs(dim->dimText.face);
    if (style != db.dimStyles.end()) {
        const DimStyleRecord& r = style->second;
        dim->arrowSize = r.arrowSize;
        dim->extOffset = r.extOffset;
        dim->extBeyond = r.extExtension;
        dim->textGap = r.textGap;
        dim->textHeight = r.textHeight;
        dim->textColorIndex = uint32_t(r.textColor);
        dim->SetStyleFormat(r);
    }
    dim->extOrigin1 = Vertex2{d.point13.x, d.point13.y};
    dim->extOrigin2 = Vertex2{d.point14.x, d.point14.y};
    dim->dimLinePoint = Vertex2{d.point10.x, d.point10.y};
    dim->textMidpoint = Vertex2{d.textMidpoint.x, d.textMidpoint.y};
    // Object types 20 to 26 as the dimension types of a DXF file.
    static constexpr int16_t kDimTypes[] = {6, 0, 1, 5, 2, 4, 3};
    dim->dimType = object.type >= 20 && object.type <= 26 ? kDimTypes[object.type - 20] : 0;
    dim->ordinateAxis = 0;
    // Angles from two lines: 16 the arc's point, 15 the second line's start;
    // from three points 15 the vertex; radius and diameter 15 the point on
    // the curve, with the leader's length.
    dim->curvePoint = Vertex2{d.point15.x, d.point15.y};
    dim->arcPoint = Vertex2{d.point16.x, d.point16.y};
    dim->leaderLength = d.leaderLength;
    if (object.type == 21) dim->rotationAngle = Degrees(d.dimRotation);
    dim->textOverride = d.userText;

    dim->dimText.CopyCommonProperties(proto);
    dim->SetUpText(d.userText, Degrees(d.textRotation), glyphs, &cv.db.texts);
    if (const DwgBlockRecord* block = TargetAs<DwgBlockRecord>(d.block))
        dim->SetBlock(BlockName(*Target(d.block), block->name, block->anonymous), d.point12.x, d.point12.y);
    if (!dim->HasBlock() && !mmDimension::Generated(dim->dimType)) return nullptr;
    if (!dim->Generate(glyphs)) return nullptr;
    if (!dim->HasBlock() && mmDimension::CurveKind(dim->dimType) && !dim->PartsMade()) return nullptr;
    Finish(*dim);
    return dim;
}

EntityPtr MakeLeader(const DwgConversion& cv, const DwgLeaderData& d, const mmObject& proto) {
    // The arrow size of the drawing's first style: the leader's own style
    // reference is not kept.
    double arrowSize = 2.5;
    if (!cv.db.dimStyles.empty()) arrowSize = cv.db.dimStyles.begin()->second.arrowSize;
    // The vertices are in world coordinates, whatever the extrusion.
    std::vector<Vertex2> points;
    points.reserve(d.points.size());
    for (const DwgPoint3& p : d.points) points.push_back(Vertex2{p.x, p.y});
    auto e = std::make_shared<mmLeader>();
    e->CopyCommonProperties(proto);
    if (!e->Build(points, d.pathType == 1, d.arrowhead != 0, arrowSize)) return nullptr;
    return e;
}

// Each element of a multiline along the miters at its offset (the first
// segment parameter of the element at each vertex), in the colours of its
// style's elements.
EntityPtr MakeMLine(const DwgConversion& cv, const DwgMLineData& d, int32_t release, const mmObject& proto) {
    if (d.vertices.size() < 2) return nullptr;
    auto e = std::make_shared<mmMLine>();
    e->CopyCommonProperties(proto);
    const size_t elements = d.vertices.front().lines.size();
    for (size_t k = 0; k < elements; ++k) {
        std::vector<Vertex2> points;
        for (const DwgMLineVertex& v : d.vertices) {
            if (k >= v.lines.size() || v.lines[k].segmentParams.empty()) break;
            const double o = v.lines[k].segmentParams[0];
            points.push_back(Vertex2{v.point.x + v.miter.x * o, v.point.y + v.miter.y * o});
        }
        if (!e->AddElement(points, d.openClosed == 3)) break;
    }
    if (e->elementEnds.empty()) return nullptr;
    if (const DwgMLineStyle* style = TargetAs<DwgMLineStyle>(d.style)) {
        MLineStyleColors colors;
        DwgMLineStyleColors(*style, release, colors);
        ApplyMLineStyleColors(colors, *e, cv.db);
    }
    Finish(*e);
    return e;
}

// The key of an image's definition: the IMAGEDEF object's address.
std::string ImageDefKey(const DwgObject* def) { return std::to_string(reinterpret_cast<uintptr_t>(def)); }

// An image (its placement and frame; the picture joins it after the
// conversion), or a wipeout's boundary filled with the background.
EntityPtr MakeImage(DwgConversion& cv, const DwgImageData& d, bool wipeout, const mmObject& proto) {
    ImagePlacement placement;
    placement.insertion = {d.insertion.x, d.insertion.y};
    placement.u = {d.u.x, d.u.y};
    placement.v = {d.v.x, d.v.y};
    placement.width = d.size.x;
    placement.height = d.size.y;
    std::vector<Vertex2> clip;
    clip.reserve(d.clip.size());
    for (const DwgPoint2& p : d.clip) clip.push_back(Vertex2{p.x, p.y});
    if (!wipeout) {
        RasterImageFields f;
        f.placement = placement;
        f.display = d.display;
        f.clipping = d.clipping;
        f.clipOutside = d.clipOutside;
        f.clipType = d.clipType;
        f.clip = std::move(clip);
        std::shared_ptr<mmImage> e = MakeRasterImage(f, proto);
        if (e)
            cv.images.push_back({e, ImageDefKey(Target(d.imageDef)), d.display, d.brightness, d.contrast, d.fade});
        return e;
    }
    std::vector<Vertex2> boundary = ImageBoundary(placement, clip, d.clipType == 2);
    if (boundary.size() < 3) return nullptr;
    auto e = std::make_shared<mmWipeout>();
    e->CopyCommonProperties(proto);
    e->vertices = std::move(boundary);
    e->fillRed = cv.db.backgroundRed;
    e->fillGreen = cv.db.backgroundGreen;
    e->fillBlue = cv.db.backgroundBlue;
    Finish(*e);
    return e;
}

// The RGB word of a part's colour (PartColorRgb): from R2004 on its method
// and value; before, an index (256 by layer, 0 by block).
int64_t PartRgb(const DwgColor& c, int32_t release, uint32_t layerRgb) {
    if (release >= kDwgR2004)
        return PartColorRgb(c.method, c.trueRgb >= 0 ? uint32_t(c.trueRgb) : c.value, layerRgb);
    const uint32_t method = c.value == 256 ? 0xC0 : c.value >= 1 && c.value <= 255 ? 0xC3 : 0xC1;
    return PartColorRgb(method, c.value, layerRgb);
}

EntityPtr MakeMultiLeader(DwgConversion& cv, const DwgMultiLeaderData& d, int32_t release, const mmObject& proto) {
    if (!d.complete) return nullptr;
    MultiLeaderParts parts;
    const uint32_t layerRgb = EntityLayer(cv.db, cv.raw.layer).rgb;
    parts.arrowSize = d.arrowSize;
    parts.leadersShown = d.leaderType != 0;
    parts.splines = d.leaderType == 2;
    parts.leaderRgb = PartRgb(d.leaderColor, release, layerRgb);
    parts.leaders.reserve(d.roots.size());
    for (const DwgMultiLeaderRoot& root : d.roots) {
        MultiLeaderParts::Leader l;
        l.hasLast = root.contentValid != 0;
        l.last = Vertex2{root.connection.x, root.connection.y};
        l.dogleg = Vertex2{root.direction.x, root.direction.y};
        l.doglegLength = d.doglegEnabled ? root.landingDistance : 0.0;
        l.lines.reserve(root.lines.size());
        for (const DwgMultiLeaderLine& line : root.lines) {
            std::vector<Vertex2> points;
            points.reserve(line.points.size());
            for (const DwgPoint3& p : line.points) points.push_back(Vertex2{p.x, p.y});
            l.lines.push_back(std::move(points));
        }
        parts.leaders.push_back(std::move(l));
    }
    if (d.hasText) {
        parts.hasText = true;
        parts.text = d.text;
        parts.textLocation = Vertex2{d.textLocation.x, d.textLocation.y};
        parts.textDirection = Vertex2{d.textDirection.x, d.textDirection.y};
        parts.textHeight = d.textHeight;
        parts.textRotation = d.textRotation;
        parts.textWidth = d.textWidth;
        parts.attachment = d.textAlignment;
        if (const DwgTextStyle* style = TargetAs<DwgTextStyle>(d.textStyle)) parts.textStyle = style->name;
        parts.contentRgb = PartRgb(d.textColor, release, layerRgb);
    } else if (d.hasBlock) {
        if (const DwgBlockRecord* block = TargetAs<DwgBlockRecord>(d.block)) {
            parts.blockName = BlockName(*Target(d.block), block->name, block->anonymous);
            parts.blockPosition = Vertex2{d.blockLocation.x, d.blockLocation.y};
            parts.blockScaleX = d.blockScale.x;
            parts.blockScaleY = d.blockScale.y;
            parts.blockRotation = d.blockRotation;
            parts.contentRgb = PartRgb(d.blockColor, release, layerRgb);
        }
    }
    return BuildMultiLeader(parts, proto, cv.db);
}

// Converts one object into an entity appended to `block`, or to model space
// when `block` is null. Objects of types that are not drawn are passed over.
// A viewport of a sheet: its rectangle, its outline shown as its layer
// says, and from R2000 on its view (frozen layers by the converted layer of
// their name; the clipping entity is joined by the layout).
EntityPtr MakeViewport(const DwgConversion& cv, const DwgViewportData& d, const mmObject& proto) {
    auto vp = std::make_shared<mmViewport>();
    vp->CopyCommonProperties(proto);
    vp->outlineShown = proto.visible != 0;
    vp->visible = 1;
    vp->showsModel = d.hasView && (d.statusFlags & 0x20000) == 0;
    ViewportView& v = vp->view;
    v.centerX = d.viewCenter.x;
    v.centerY = d.viewCenter.y;
    v.height = d.viewHeight;
    v.targetX = d.target.x;
    v.targetY = d.target.y;
    v.twist = Degrees(d.twist);
    v.plan = d.direction.x == 0 && d.direction.y == 0 && d.direction.z > 0;
    for (const DwgHandleRef* ref : d.frozenLayers)
        if (const DwgLayer* layer = TargetAs<DwgLayer>(ref)) {
            if (const LayerRecord* found = cv.db.LayerNamed(layer->name)) v.frozenLayers.push_back(found->number);
        }
    std::sort(v.frozenLayers.begin(), v.frozenLayers.end());
    v.frozenLayers.erase(std::unique(v.frozenLayers.begin(), v.frozenLayers.end()), v.frozenLayers.end());
    vp->SetRectangle(d.center.x, d.center.y, d.width, d.height);
    return vp;
}

EntityPtr ConvertDwgEntity(DwgConversion& cv, const DwgObject& object, const std::shared_ptr<mmBlock>& block,
                           std::vector<EntityPtr>* paper = nullptr) {
    if (object.kind != kDwgEntity || !object.entity || !object.entity->typeData) return nullptr;
    // Viewports are drawn on sheets only.
    const bool viewport = object.type == 34 && paper;
    if (!viewport && !DwgEntityTypeDrawn(*object.file, object.type)) return nullptr;
    FillRawProperties(cv, object);
    mmObject proto;
    if (!ResolveEntityProperties(cv.db, cv.raw, block != nullptr, proto)) return nullptr;
    EntityPtr e;
    if (object.As<DwgProxyEntityData>()) {
        // A custom entity draws the graphics its application stored.
        const std::vector<uint8_t>& g = object.entity->graphic;
        e = DecodeProxyGraphics(g.data(), g.size(), cv.raw, block != nullptr, proto, cv.db);
        if (!e) {
            const DwgClass* cls = DwgClassForType(*object.file, object.type);
            const char* fixed = object.type == 37 ? "REGION" : object.type == 38 ? "3DSOLID" : object.type == 39 ? "BODY" : nullptr;
            cv.db.notes.NotDrawn(fixed ? fixed : cls ? cls->dxfName : "ACAD_PROXY_ENTITY");
            return nullptr;
        }
    }
    if (!e) switch (object.type) {
    case 34:
        if (auto* d = object.As<DwgViewportData>()) e = MakeViewport(cv, *d, proto);
        break;
    case 19:
        if (auto* d = object.As<DwgLineData>()) e = MakeLine(*d, proto);
        break;
    case 27:
        if (auto* d = object.As<DwgPointData>()) e = MakePoint(*d, proto);
        break;
    case 18:
        if (auto* d = object.As<DwgArcData>()) e = MakeCircle(*d, proto);
        break;
    case 17:
        if (auto* d = object.As<DwgArcData>()) e = MakeArc(*d, proto);
        break;
    case 15:
        if (auto* d = object.As<DwgPolylineData>()) e = MakePolyline2D(cv, object, *d, proto);
        break;
    case 16:
        if (auto* d = object.As<DwgPolylineData>()) e = MakePolyline3D(cv, object, *d, proto);
        break;
    case 77:
        if (auto* d = object.As<DwgLwPolylineData>()) e = MakeLwPolyline(*d, proto);
        break;
    case 29: case 30:
        if (auto* d = object.As<DwgPolylineData>()) e = MakeDwgMesh(cv, object, *d, proto);
        break;
    case 28:
        if (auto* d = object.As<DwgFace3DData>()) {
            Vertex2 corners[4];
            for (int k = 0; k < 4; ++k) corners[k] = Vertex2{d->corners[k].x, d->corners[k].y};
            if ((e = MakeFaceEdges(corners, d->invisible & 15))) e->CopyCommonProperties(proto);
        }
        break;
    case 36:
        if (auto* d = object.As<DwgSplineData>()) e = MakeSpline(*d, proto);
        break;
    case 35:
        if (auto* d = object.As<DwgEllipseData>()) e = MakeDwgEllipse(*d, proto, cv.db.notes);
        break;
    case 74:
        if (auto* d = object.As<DwgOle2FrameData>()) {
            e = MakeFrame(OleDataFrameOutline(d->data.data(), d->data.size()), proto);
            if (e) cv.db.notes.Note("OLE2FRAME drawn as its frame");
            else cv.db.notes.NotDrawn("OLE2FRAME");
        }
        break;
    case 40: case 41:  // not drawn inside blocks
        if (auto* d = object.As<DwgRayData>(); d && !block)
            if ((e = MakeRay(d->point.x, d->point.y, d->vector.x, d->vector.y, object.type == 41)))
                e->CopyCommonProperties(proto);
        break;
    case 31: case 32:
        if (auto* d = object.As<DwgSolidData>()) {
            ObjectCoordinates ocs;
            ocs.Set(d->extrusion.x, d->extrusion.y, d->extrusion.z);
            Vertex2 corners[4];
            for (int i = 0; i < 4; ++i) corners[i] = ocs.ToPlan(d->corners[i].x, d->corners[i].y, d->elevation);
            if ((e = MakeSolid(corners))) e->CopyCommonProperties(proto);
        }
        break;
    case 1:
        if (auto* d = object.As<DwgTextData>()) e = MakeText(*d, proto, cv.db);
        break;
    case 2:
        if (auto* d = object.As<DwgAttribData>())
            if (!(d->flags & 1)) e = MakeText(*d, proto, cv.db);
        break;
    case 44:
        if (auto* d = object.As<DwgMTextData>()) e = MakeMText(*d, proto, cv.db);
        break;
    case 7:
        if (auto* d = object.As<DwgInsertData>()) e = MakeInsert(*d, proto);
        break;
    case 8:  // MINSERT: an insert drawn as an array
        if (auto* d = object.As<DwgInsertData>())
            if ((e = MakeInsert(*d, proto))) {
                auto& ref = static_cast<mmBlockRef&>(*e);
                ref.SetArray(d->columns, d->rows, ref.columnSpacing, ref.rowSpacing);
            }
        break;
    case 78:
        if (auto* d = object.As<DwgHatchData>()) e = MakeHatch(*d, proto);
        break;
    case 45:
        if (auto* d = object.As<DwgLeaderData>()) e = MakeLeader(cv, *d, proto);
        break;
    case 47:
        if (auto* d = object.As<DwgMLineData>()) e = MakeMLine(cv, *d, object.file->release, proto);
        break;
    case kDwgTypeImage:
    case kDwgTypeWipeout:
        if (auto* d = object.As<DwgImageData>()) e = MakeImage(cv, *d, object.type == kDwgTypeWipeout, proto);
        break;
    case kDwgTypeMultiLeader:
        if (auto* d = object.As<DwgMultiLeaderData>()) e = MakeMultiLeader(cv, *d, object.file->release, proto);
        break;
    case kDwgTypeTable:  // drawn as a reference of its anonymous block
        if (auto* d = object.As<DwgInsertData>()) e = MakeInsert(*d, proto);
        break;
    default:  // 20 to 26
        if (auto* d = object.As<DwgDimensionData>()) e = MakeDimension(cv, object, *d, proto);
        break;
    }
    if (!e) return nullptr;
    if (paper) {
        paper->push_back(e);
    } else if (block) {
        block->AddEntity(e);
    } else {
        cv.db.AppendEntity(e);
        ++cv.db.entityCounter;
    }
    return e;
}

void ConvertDimStyles(DwgConversion& cv, const DwgFile& file) {
    DrawingDatabase& db = cv.db;
    if (const DwgTableControl* control = TargetAs<DwgTableControl>(file.header.DimStyleControl())) {
        std::unordered_set<const DwgObject*> seen;  // an entry listed twice is one style
        for (const DwgHandleRef* ref : control->entries) {
            const DwgObject* o = Target(ref);
            if (!o || o->kind != kDwgNonGraphical || !seen.insert(o).second) continue;
            const DwgDimStyle* ds = o->As<DwgDimStyle>();
            if (!ds) continue;
            DimStyleRecord r;
            r.name = WideName(ds->name);
            r.textHeight = ds->DIMTXT;
            r.arrowSize = ds->DIMASZ;
            r.extExtension = ds->DIMEXE;
            r.extOffset = ds->DIMEXO;
            r.textGap = ds->DIMGAP;
            r.dimExtension = ds->DIMDLE;
            r.textVertical = int32_t(ds->DIMTAD);
            r.dimLineColor = int32_t(ds->DIMCLRD.value);
            r.extLineColor = int32_t(ds->DIMCLRE.value);
            r.textColor = int32_t(ds->DIMCLRT.value);
            r.tickSize = ds->DIMTSZ;
            r.angularDecimals = ds->DIMADEC;
            r.decimals = ds->DIMDEC;
            r.angularUnit = ds->DIMAUNIT;
            // The second of the other references is DIMTXSTY.
            if (ds->others.size() > 1)
                if (const DwgTextStyle* text = TargetAs<DwgTextStyle>(ds->others[1])) r.textStyle = text->name;
            db.AddDimStyle(r);
        }
    }
    if (db.dimStyles.empty()) {
        db.AddDimStyle(DimStyleRecord::Standard(0));
    }
}

// The records a table control lists, each once, in its order.
template <class Record>
std::vector<const Record*> TableRecords(const DwgHandleRef* controlRef) {
    std::vector<const Record*> records;
    const DwgTableControl* control = TargetAs<DwgTableControl>(controlRef);
    if (!control) return records;
    std::unordered_set<const DwgObject*> seen;
    for (const DwgHandleRef* ref : control->entries) {
        const DwgObject* o = Target(ref);
        if (!o || o->kind != kDwgNonGraphical || !seen.insert(o).second) continue;
        if (const Record* r = o->As<Record>()) records.push_back(r);
    }
    return records;
}

// The line types into the conversion's table, with the drawing's scale;
// the header's point style, pen ends and plot switches with them.
void ConvertLineTypes(DwgConversion& cv, const DwgFile& file) {
    if (file.header.decoded) {
        cv.db.lineTypes.SetDrawingScale(file.header.lineTypeScale);
        cv.db.pointStyle = PointStyle::FromHeader(file.header.pointMode, file.header.pointSize);
        cv.db.paperLineTypeScale = file.header.paperLineTypeScale;
        if (file.header.lineWeightDisplay >= 0) cv.db.lineWeightDisplay = file.header.lineWeightDisplay != 0;
        cv.db.penEnds = PenEnds::FromHeader(file.header.endCaps, file.header.joinStyle);
    }
    for (const DwgLineType* l : TableRecords<DwgLineType>(file.header.LineTypeControl()))
        cv.db.lineTypes.Add(l->name, l->dashesRead ? l->dashes : std::vector<double>());
}

// The text styles into the drawing (the oblique angle in degrees, as DXF
// gives it).
// The font of a style: its file names, and the TrueType family and flags
// its extended data may hold.
TextStyleFont DwgStyleFont(const DwgObject& object, const DwgTextStyle& t, const DwgFile& file) {
    TextStyleFont font;
    font.file = t.fontName;
    font.bigFont = t.bigFontName;
    long flags = 0;
    if (object.common && DwgStyleFamily(object.common->extendedData, file.release >= kDwgR2007, font.family, flags)) {
        font.bold = (flags & kStyleFlagBold) != 0;
        font.italic = (flags & kStyleFlagItalic) != 0;
    }
    return font;
}

void ConvertTextStyles(DwgConversion& cv, const DwgFile& file) {
    const DwgTableControl* control = TargetAs<DwgTableControl>(file.header.StyleControl());
    if (!control) return;
    std::unordered_set<const DwgObject*> seen;
    for (const DwgHandleRef* ref : control->entries) {
        const DwgObject* o = Target(ref);
        if (!o || o->kind != kDwgNonGraphical || !seen.insert(o).second) continue;
        if (const DwgTextStyle* t = o->As<DwgTextStyle>())
            AddTextStyle(cv.db.textStyles, t->name, t->fixedHeight, t->widthFactor, Degrees(t->oblique),
                         DwgStyleFont(*o, *t, file));
    }
}

void ConvertLayers(DwgConversion& cv, const DwgFile& file) {
    DrawingDatabase& db = cv.db;
    const DwgTableControl* control = TargetAs<DwgTableControl>(file.header.LayerControl());
    if (!control) return;
    std::unordered_set<const DwgObject*> seen;  // an entry listed twice is one layer
    for (const DwgHandleRef* ref : control->entries) {
        const DwgObject* o = Target(ref);
        if (!o || o->kind != kDwgNonGraphical || !seen.insert(o).second) continue;
        const DwgLayer* l = o->As<DwgLayer>();
        if (!l) continue;
        LayerRecord r;
        r.name = WideName(l->name);
        // Before R2004 the index is a signed short, negative for a layer that is off.
        r.colorIndex = file.release < kDwgR2004 ? int32_t(int16_t(l->color.value)) : int32_t(l->color.value);
        r.rgb = LayerColorRgb(r.colorIndex, l->color.trueRgb);
        wchar_t buf[40];
        std::swprintf(buf, 40, L"%u,%u,%u", r.rgb & 0xFF, (r.rgb >> 8) & 0xFF, (r.rgb >> 16) & 0xFF);
        r.colorName = buf;
        // Frozen: the flag of R13 and R14, bit 0 of the flags of later
        // releases. Off: bit 1 of those flags; before R2004 a negative
        // colour index too.
        const bool frozen = file.release <= kDwgR14 ? l->frozen != 0 : (l->flags & 1) != 0;
        const bool off = file.release > kDwgR14 && (l->flags & 2) != 0;
        const bool negative = file.release < kDwgR2004 && (l->color.value & 0x8000) != 0;
        r.shown = frozen || off || negative ? 0 : 1;
        r.unlocked = l->locked == 0 ? 1 : 0;
        // From R2000 on bits 5 to 9 of the flags hold the layer's weight.
        const int32_t weight = file.release >= kDwgR2000 ? DwgLineWeight((l->flags >> 5) & 31) : -3;
        r.lineWidth = EntityLineWidth(weight, 1);
        if (const DwgLineType* lineType = TargetAs<DwgLineType>(l->lineType)) r.lineTypeKey = LineTypeKey(lineType->name);
        db.AddLayer(r);
    }
}

bool IsSelfInsert(const DwgObject& o, const DwgHandleRef* entry) {
    if (o.type != 7 && o.type != 8) return false;
    const DwgInsertData* d = o.As<DwgInsertData>();
    return d && d->blockHeader && entry && d->blockHeader->absolute == entry->absolute;
}

// The entities a block record owns, in file order: from R2004 on its owned
// handles, before the run from its first to its last entity. The walks share
// the conversion's budget.
void BlockMembers(DwgConversion& cv, const DwgFile& file, const DwgBlockRecord& record,
                  std::vector<const DwgObject*>& members) {
    const DwgBlockRecord* rec = &record;
    members.clear();
    if (file.release < kDwgR2004) {
        const DwgObject* first = Target(rec->firstEntity);
        const DwgObject* last = Target(rec->lastEntity);
        if (first) {
            for (size_t i = first->index; i < file.objects.size() && cv.WalkStep(); ++i) {
                const DwgObject& e = *file.objects[i];
                members.push_back(&e);
                if (&e == last) break;
            }
        }
    } else {
        // The owned handles may all name one entity: they share the walks' budget.
        const size_t n = std::min<size_t>(rec->ownedObjectCount, rec->ownedObjects.size());
        for (size_t i = 0; i < n && cv.WalkStep(); ++i)
            if (const DwgObject* e = Target(rec->ownedObjects[i])) members.push_back(e);
    }
}

void ConvertBlocks(DwgConversion& cv, const DwgFile& file) {
    DrawingDatabase& db = cv.db;
    const DwgBlockControl* control = TargetAs<DwgBlockControl>(file.header.BlockControl());
    if (!control) return;
    // Anonymous blocks that an INSERT places (dynamic blocks, arrays), that
    // a dimension or a table draws or that a multileader holds are drawn
    // like named ones; the others are not needed.
    std::unordered_set<const DwgObject*> inserted;
    for (const auto& o : file.objects) {
        if (o->type == 7 || o->type == 8 || o->type == kDwgTypeTable) {
            if (const DwgInsertData* d = o->As<DwgInsertData>())
                if (const DwgObject* r = Target(d->blockHeader)) inserted.insert(r);
        } else if (o->type == kDwgTypeMultiLeader) {
            if (const DwgMultiLeaderData* d = o->As<DwgMultiLeaderData>())
                if (const DwgObject* r = Target(d->block)) inserted.insert(r);
        } else if (o->type >= 20 && o->type <= 26) {
            if (const DwgDimensionData* d = o->As<DwgDimensionData>())
                if (const DwgObject* r = Target(d->block)) inserted.insert(r);
        }
    }
    // The draw order tables, by the block they order (the first of each).
    std::unordered_map<const DwgObject*, const DwgSortEntsTableData*> orders;
    for (const auto& o : file.objects)
        if (o->type == kDwgTypeSortEntsTable)
            if (const DwgSortEntsTableData* d = o->As<DwgSortEntsTableData>())
                if (const DwgObject* r = Target(d->block)) orders.emplace(r, d);
    // A record listed twice is one block: the entries of a hostile control
    // could otherwise all name one record that owns a long run of entities.
    std::unordered_set<const DwgObject*> seen;
    std::vector<const DwgObject*> members;
    for (const DwgHandleRef* entry : control->entries) {
        const DwgObject* o = Target(entry);
        if (!o || o->kind != kDwgNonGraphical || !seen.insert(o).second) continue;
        const DwgBlockRecord* rec = o->As<DwgBlockRecord>();
        if (!rec || (rec->anonymous && !inserted.count(o))) continue;
        if (rec->isXref || rec->overlaid) {
            // Its contents are another drawing's model space, read later.
            ExternalReference x;
            x.blockName = BlockName(*o, rec->name, rec->anonymous);
            const std::u32string path = db.texts.Decode(rec->xrefPath);
            x.storedPath.assign(path.begin(), path.end());
            x.overlay = rec->overlaid != 0;
            // The loaded bit (R2000 on) is 0 for a loaded reference.
            x.unloaded = rec->loaded != 0;
            x.baseX = rec->baseX;
            x.baseY = rec->baseY;
            db.externalReferences.push_back(std::move(x));
            continue;
        }
        auto block = std::make_shared<mmBlock>(BlockName(*o, rec->name, rec->anonymous),
                                               uint32_t(db.blockCounter++),
                                               rec->baseX, rec->baseY);
        BlockMembers(cv, file, *rec, members);
        // A block with a draw order table draws its entities by their sort
        // handles (their own handle when the table has none for them), so
        // that a wipeout meant to lie under the block's lines does not hide them.
        const auto order = orders.find(o);
        if (order != orders.end()) {
            const DwgSortEntsTableData& t = *order->second;
            std::unordered_map<const DwgObject*, uint32_t> keys;
            for (size_t i = 0; i < t.entities.size() && i < t.sortHandles.size(); ++i)
                if (const DwgObject* e = Target(t.entities[i])) keys.emplace(e, t.sortHandles[i]);
            auto key = [&](const DwgObject* e) {
                const auto k = keys.find(e);
                return k == keys.end() ? e->handle.value : k->second;
            };
            std::stable_sort(members.begin(), members.end(),
                             [&](const DwgObject* a, const DwgObject* b) { return key(a) < key(b); });
        }
        for (const DwgObject* e : members)
            if (!IsSelfInsert(*e, entry)) ConvertDwgEntity(cv, *e, block);
        if (!block->entities.empty()) db.AddBlock(block);
    }
}

// One layout per LAYOUT object, with the entities of its block record
// converted into it: those of the active paper space (entity mode 1) from
// the whole file, those of the others from the record's entities. Each
// record is converted once; the overall viewport is left out.
void ConvertLayouts(DwgConversion& cv, const DwgFile& file) {
    const DwgBlockControl* control = TargetAs<DwgBlockControl>(file.header.BlockControl());
    const DwgObject* modelRecord = control ? Target(control->modelSpace) : nullptr;
    const DwgObject* activePaper = control ? Target(control->paperSpace) : nullptr;
    std::vector<Layout> layouts;
    std::unordered_set<const DwgObject*> converted;
    std::vector<const DwgObject*> members;
    for (const auto& o : file.objects) {
        if (o->type != 82 || o->kind != kDwgNonGraphical) continue;
        const DwgLayout* d = o->As<DwgLayout>();
        if (!d || !d->read) continue;
        Layout l;
        l.name = LayoutName(cv.db.texts.Decode(d->name));
        l.tabOrder = int32_t(std::min<uint32_t>(d->tabOrder, 1u << 30));
        l.paperWidth = d->paperWidth;
        l.paperHeight = d->paperHeight;
        l.marginLeft = d->marginLeft;
        l.marginBottom = d->marginBottom;
        l.marginRight = d->marginRight;
        l.marginTop = d->marginTop;
        l.rotation = d->rotation;
        l.inches = d->paperUnits == 0;
        l.originX = d->originX;
        l.originY = d->originY;
        l.scaleNumerator = d->scaleNumerator;
        l.scaleDenominator = d->scaleDenominator;
        l.hasLimits = true;
        l.limits = {d->limitsMin[0], d->limitsMin[1], d->limitsMax[0], d->limitsMax[1]};
        l.hasExtents = d->extentsMin[0] <= d->extentsMax[0] && d->extentsMin[1] <= d->extentsMax[1];
        l.extents = {d->extentsMin[0], d->extentsMin[1], d->extentsMax[0], d->extentsMax[1]};
        const DwgObject* record = Target(d->blockRecord);
        const DwgBlockRecord* rec = record ? record->As<DwgBlockRecord>() : nullptr;
        if (record && record == modelRecord) {
            l.model = true;
        } else if (!rec || !converted.insert(record).second) {
            l.blockMissing = true;
        } else {
            members.clear();
            if (record == activePaper) {
                for (const auto& e : file.objects)
                    if (e->kind == kDwgEntity && e->entity && e->entity->entityMode == 1) members.push_back(e.get());
            } else {
                BlockMembers(cv, file, *rec, members);
            }
            // The attributes of the sheet's block references show their
            // values beside them, as in model space.
            std::unordered_set<const DwgObject*> inserts;
            for (const DwgObject* e : members)
                if (e->type == 7) inserts.insert(e);
            if (!inserts.empty())
                for (const auto& a : file.objects)
                    if (a->type == 2 && a->entity && inserts.count(Target(a->entity->owner))) members.push_back(a.get());
            std::unordered_map<const DwgObject*, EntityPtr> made;
            std::vector<std::pair<std::shared_ptr<mmViewport>, const DwgObject*>> clipped;
            for (const DwgObject* e : members) {
                if (e->entity && e->entity->invisibility != 0) continue;
                EntityPtr entity = ConvertDwgEntity(cv, *e, nullptr, &l.entities);
                if (!entity) continue;
                made.emplace(e, entity);
                if (entity->type == TypeCode::Viewport)
                    if (const DwgViewportData* v = e->As<DwgViewportData>())
                        if (const DwgObject* clip = Target(v->clipBoundary))
                            clipped.push_back({std::static_pointer_cast<mmViewport>(entity), clip});
            }
            // A viewport is clipped by the outline of another entity of its sheet.
            for (auto& [vp, clip] : clipped) {
                const auto found = made.find(clip);
                if (found == made.end() || found->second->type == TypeCode::Viewport) continue;
                vp->view.clip = found->second;
                vp->outlineShown = false;
            }
            DropOverallViewport(l.entities);
        }
        CountViewports(l);
        layouts.push_back(std::move(l));
        if (layouts.size() >= (1u << 16)) break;
    }
    SortLayouts(layouts);
    cv.db.layouts = std::move(layouts);
}

}  // namespace

bool DwgEntityTypeDrawn(const DwgFile& file, uint32_t type) {
    // Custom entities draw their graphics (the conversion notes those without).
    if (type == kDwgTypeProxyEntity) return true;
    if (const DwgClass* cls = type >= 500 ? DwgClassForType(file, type) : nullptr)
        if (cls->itemClassId == 0x1F2 && !DwgTypeForClassName(cls->dxfName)) return true;
    switch (type) {
    case 1: case 2: case 7: case 8: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23:
    case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31: case 32: case 35: case 36: case 40: case 41:
    case 44: case 45: case 77: case 78: case 37: case 38: case 39: case 74:
    case 47: case kDwgTypeImage: case kDwgTypeWipeout: case kDwgTypeMultiLeader: case kDwgTypeTable:
        return true;
    default:
        return false;
    }
}

namespace {

// The pictures of the images converted: their IMAGEDEF objects' paths and
// the IMAGEFRAME of the RASTERVARIABLES object.
void LoadDwgRasterImages(DwgConversion& cv, const DwgFile& file, const std::wstring& drawingPath) {
    if (cv.images.empty()) return;
    std::unordered_map<std::string, RasterImageDef> defs;
    int32_t frame = 1;
    for (const auto& o : file.objects) {
        if (o->type == kDwgTypeImageDef) {
            if (const auto* d = o->As<DwgImageDefData>())
                defs[ImageDefKey(o.get())] = RasterImageDef{CodePointsToUtf8(cv.db.texts.Decode(d->path))};
        } else if (o->type == kDwgTypeRasterVariables) {
            if (const auto* d = o->As<DwgRasterVariablesData>()) frame = d->frame;
        }
    }
    LoadRasterImages(cv.db, cv.images, defs, frame, cv.db.fromMemory ? std::wstring() : drawingPath);
}

}  // namespace

size_t DwgWalkBudget(const DwgFile& file) { return 4 * file.objects.size() + 1024; }

void ConvertDwgDrawing(const DwgFile& file, DrawingDatabase& db, const std::wstring& drawingPath) {
    DwgConversion cv(db, file);
    // The texts' bytes are in the code page the file header names; from
    // R2007 on they are read as UTF-8 (from the file's UTF-16).
    db.texts.SetCodePage(file.release >= kDwgR2007 ? 65001u : CodePageFromDwgIndex(file.codePage));
    ConvertDimStyles(cv, file);
    ConvertLineTypes(cv, file);
    ConvertTextStyles(cv, file);
    ConvertLayers(cv, file);
    ConvertBlocks(cv, file);
    auto drawn = [](const DwgObject& o, uint8_t mode) {
        return o.kind == kDwgEntity && o.entity && o.entity->entityMode == mode &&
               o.entity->invisibility == 0;
    };
    auto space = [&](uint8_t mode) {
        for (const auto& o : file.objects) {
            if (drawn(*o, mode)) {
                ConvertDwgEntity(cv, *o, nullptr);
            } else if (o->type == 2 && o->entity && o->entity->invisibility == 0) {
                // The attributes of a block reference of this space show
                // their values beside it.
                const DwgObject* owner = Target(o->entity->owner);
                if (owner && owner->type == 7 && drawn(*owner, mode))
                    ConvertDwgEntity(cv, *o, nullptr);
            }
        }
    };
    space(2);
    // A drawing laid out wholly in paper space would otherwise give an empty
    // image: its paper space entities stand in for the empty model space.
    if (db.entities.empty()) space(1);
    ConvertLayouts(cv, file);
    LoadDwgRasterImages(cv, file, drawingPath);
}
