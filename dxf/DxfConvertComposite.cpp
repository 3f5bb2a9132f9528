// Conversion of SPLINE, INSERT, HATCH, DIMENSION and VIEWPORT records.
#include "dxf/DxfConvert.h"

#include "render/AciPalette.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfTables.h"
#include "entities/mmEllipse.h"
#include "entities/HatchArcEdge.h"
#include "entities/mmArc.h"
#include "entities/mmBlockRef.h"
#include "entities/mmDimension.h"
#include "entities/mmHatch.h"
#include "entities/mmPolyline.h"
#include "entities/mmSpline.h"
#include "entities/mmViewport.h"
#include "entities/ObjectCoordinates.h"

#include <cmath>
#include <memory>

namespace {

// Control points (as vertices too) and knots of a spline; the order from the
// degree when the file gives one.
void FillSpline(mmSpline& s, const std::vector<float>& controls, const std::vector<float>& knots, int degree) {
    // The floats come in threes, x, y, z, and z is dropped. The bound i + 2 passes over an
    // incomplete last triple: 7 floats give the points at 0 and 3.
    for (size_t i = 0; i + 2 < controls.size(); i += 3) {
        s.AddVertex(controls[i], controls[i + 1]);
        s.AddControlPoint(controls[i], controls[i + 1], 0);
    }
    s.knots = knots;
    s.order = degree >= 1 ? mmSpline::OrderOfDegree(degree) : 0;
}

}  // namespace

// One complete control point is enough to choose the control points, even when fit points are
// present too. With neither, the spline is still returned, without vertices.
EntityPtr ConvertDxfSpline(const DxfEntityRecord& record, const mmObject& properties, const DxfDestination&) {
    const DxfSplineRecord& r = record.spline;
    auto s = std::make_shared<mmSpline>();
    s->CopyCommonProperties(properties);
    if (r.controlPoints.size() < 3 && r.fitPoints.size() >= 3) {
        // Given by its fit points only: the curve of its own order through
        // them, or the points as a polyline when the fit is refused.
        for (size_t i = 0; i + 2 < r.fitPoints.size(); i += 3) s->AddVertex(r.fitPoints[i], r.fitPoints[i + 1]);
        // Set before FitSpline, which needs the vertices and the order in place.
        s->order = r.degree >= 1 ? mmSpline::OrderOfDegree(r.degree) : 0;
        s->FitSpline();
    } else {
        FillSpline(*s, r.controlPoints, r.knots, r.degree);
    }
    s->UpdateExtents();
    return s;
}

// The block is kept by name, and nothing here checks that the drawing has it.
EntityPtr ConvertDxfInsert(const DxfEntityRecord& record, const mmObject& properties, const DxfDestination&) {
    const DxfInsertRecord& r = record.insert;
    auto ref = std::make_shared<mmBlockRef>();
    ref->CopyCommonProperties(properties);
    ObjectCoordinates ocs;
    ocs.Set(r.extrusion.x, r.extrusion.y, r.extrusion.z);
    // The extrusion can change the whole placement, not just the point, so scales, rotation and
    // spacings go through ToPlan together. Below, only the name and the column and row counts
    // still come from the record.
    const BlockPlacement b = ocs.ToPlan(r.insertion.x, r.insertion.y, r.insertion.z, r.xScale, r.yScale, r.rotation,
                                        r.columnSpacing, r.rowSpacing);
    ref->AddVertex(b.x, b.y);
    ref->SetBlockName(WidenDxfText(r.blockName));
    ref->Scale(b.xScale, b.yScale, false);
    ref->Rotate(b.rotationDegrees, false);
    ref->SetArray(r.columns, r.rows, b.columnSpacing, b.rowSpacing);
    return ref;
}

// Builds one loop per path and one entity per edge, then the pattern, and last brings the whole
// hatch onto the plan.
EntityPtr ConvertDxfHatch(const DxfEntityRecord& record, const mmObject& properties, const DxfDestination&) {
    const DxfHatchRecord& r = record.hatch;
    auto hatch = std::make_shared<mmHatch>();
    hatch->CopyCommonProperties(properties);
    size_t edges = 0;
    for (size_t k = 0; k < r.paths.size(); ++k) {
        // Added even for a path that ends up without edges, so that loop k stays paths[k] and
        // AddEdge below finds its loop by the same index.
        hatch->AddLoop();
        for (const DxfHatchEdge& e : r.paths[k].edges) {
            EntityPtr edge;
            if (e.type == DxfEdgeType::Line) {
                auto line = std::make_shared<mmPolyline>();
                line->AddVertex(e.startX, e.startY);
                line->AddVertex(e.endX, e.endY);
                line->UpdateExtents();
                edge = line;
            } else if (e.type == DxfEdgeType::Arc && !e.counterclockwise) {
                // Clockwise arcs have a builder of their own; the angles go to it as they were
                // read. The branch below takes the counterclockwise ones.
                edge = ClockwiseArcEdge(e.centerX, e.centerY, e.radius, e.startAngle, e.endAngle);
            } else if (e.type == DxfEdgeType::Arc) {
                auto arc = std::make_shared<mmArc>();
                arc->lineWidth = 1;
                arc->AddVertex(e.centerX, e.centerY);
                arc->SetRadius(e.radius);
                arc->SetStartAngle(e.startAngle);
                arc->SetEndAngle(e.endAngle);
                edge = arc;
            } else if (e.type == DxfEdgeType::Ellipse) {
                edge = MakeEllipseEdge(e.centerX, e.centerY, e.majorX, e.majorY, e.ratio, e.startAngle, e.endAngle,
                                       e.counterclockwise);
            } else if (e.type == DxfEdgeType::Spline) {
                auto spline = std::make_shared<mmSpline>();
                spline->lineWidth = 1;
                FillSpline(*spline, e.controlPoints, e.knots, e.degree);
                spline->UpdateExtents();
                edge = spline;
            }
            // Null for an edge type not handled above or an edge its builder declined. Only that
            // edge is left out; the rest of the path is kept.
            if (!edge) continue;
            hatch->AddEdge(edge, k);
            ++edges;
        }
    }
    // Counted over all paths: one usable edge in any of them keeps the hatch, none at all creates
    // nothing.
    if (edges == 0) return nullptr;
    hatch->solid = r.solid;
    for (const HatchPatternLine& l : r.patternLines) hatch->pattern.Add(l);
    ObjectCoordinates ocs;
    ocs.Set(r.extrusion.x, r.extrusion.y, r.extrusion.z);
    // Runs once edges and pattern are both in the hatch, and before FinishBoundary, which then
    // works on plan coordinates.
    ocs.ToPlan(*hatch, r.elevation);
    hatch->FinishBoundary();
    return hatch;
}

// Fills the dimension in stages: parts and properties, style, points, text, block. Generate comes
// after them all because it works from what they set. The result is drawn from the named block or,
// without one, from the parts made here.
EntityPtr ConvertDxfDimension(const DxfEntityRecord& record, const mmObject& properties,
                              const DxfDestination& destination) {
    const DxfDimensionRecord& r = record.dimension;
    const DrawingDatabase& db = destination.drawing;
    // The block is looked up when the dimension is drawn (a walk of the
    // block table for each dimension would cost their product).
    const std::wstring blockName = WidenDxfText(r.blockName);
    // A block name lets a dimension of any type through; without one, only the types that can be
    // generated go on.
    if (blockName.empty() && !mmDimension::Generated(r.type)) return nullptr;
    const GlyphCache& glyphs = db.glyphs;

    auto dim = std::make_shared<mmDimension>();
    // Creates the parts, so it has to come before AllParts hands them out for their common
    // properties.
    dim->InitParts();
    dim->CopyCommonProperties(properties);
    for (mmObject* part : dim->AllParts()) part->CopyCommonProperties(properties);

    // A negative number means the record gave none, and the style is then found by its name. If
    // the table lacks the result, the dimension keeps the values it was constructed with.
    const int32_t styleNumber = r.styleNumber >= 0 ? r.styleNumber : db.DimStyleNumber(r.styleName);
    const auto style = db.dimStyles.find(styleNumber);
    if (style != db.dimStyles.end()) {
        dim->arrowSize = style->second.arrowSize;
        dim->extOffset = style->second.extOffset;
        dim->extBeyond = style->second.extExtension;
        dim->textGap = style->second.textGap;
        dim->textHeight = style->second.textHeight;
        dim->textColorIndex = uint32_t(style->second.textColor);
        dim->SetStyleFormat(style->second);
    }

    dim->extOrigin1 = {r.extOrigin1.x, r.extOrigin1.y};
    dim->extOrigin2 = {r.extOrigin2.x, r.extOrigin2.y};
    dim->dimLinePoint = {r.defPoint.x, r.defPoint.y};
    dim->textMidpoint = {r.textMidpoint.x, r.textMidpoint.y};
    dim->dimType = int16_t(r.type);
    dim->ordinateAxis = r.ordinateX ? 1 : 0;
    dim->userTextPosition = r.userText;
    dim->curvePoint = {r.point15.x, r.point15.y};
    dim->arcPoint = {r.point16.x, r.point16.y};
    dim->leaderLength = r.leaderLength;
    dim->rotationAngle = r.rotation;
    // The record's text is kept as it was read, beside what SetUpText makes of it below.
    dim->textOverride = r.text;

    // The style's text height, gap, colour index and format are already in place at this point.
    dim->SetUpText(r.text, 0, glyphs, &destination.drawing.texts);
    if (!blockName.empty()) dim->SetBlock(blockName, r.blockInsertion.x, r.blockInsertion.y);

    if (!dim->Generate(glyphs)) return nullptr;
    // A curve kind whose points give no geometry has nothing to draw without its block.
    if (blockName.empty() && mmDimension::CurveKind(dim->dimType) && !dim->PartsMade()) return nullptr;
    dim->UpdateExtents();
    return dim;
}

EntityPtr ConvertDxfArcDimension(const DxfEntityRecord& record, const mmObject& properties,
                                 const DxfDestination& destination) {
    // An arc length dimension is drawn from the block its writer made, as
    // other dimensions are; without one it is not generated.
    if (record.dimension.blockName.empty()) {
        destination.drawing.notes.NotDrawn("ARC_DIMENSION");
        return nullptr;
    }
    // The block name is not empty here, so the test there for generated types cannot turn the
    // record away.
    return ConvertDxfDimension(record, properties, destination);
}

// The destination decides: on paper the viewport keeps its view of the model, in a block it is
// only a rectangle, and in model space it creates nothing.
EntityPtr ConvertDxfViewport(const DxfEntityRecord& record, const mmObject& properties,
                             const DxfDestination& destination) {
    const DxfViewportRecord& r = record.viewport;
    auto vp = std::make_shared<mmViewport>();
    vp->CopyCommonProperties(properties);
    if (destination.paper) {
        // The overall paper-space viewport (id 1, or the first of its
        // block) is the sheet itself: the layouts leave it out.
        vp->id = r.id;
        // The resolved visibility goes to the outline alone and the viewport itself is made
        // visible, so hiding its layer hides the border and not the viewport.
        vp->outlineShown = properties.visible != 0;
        vp->visible = 1;
        // Off by its flag; the status is 0 for every viewport of a layout
        // that is not the active one.
        vp->showsModel = (r.flags & 0x20000) == 0;
        ViewportView& v = vp->view;
        v.centerX = r.viewCenter.x;
        v.centerY = r.viewCenter.y;
        v.height = r.viewHeight;
        v.targetX = r.target.x;
        v.targetY = r.target.y;
        v.twist = r.twist;
        // True only for a view straight down the z axis, of any length: (0, 0, 5) is plan, (0, 0,
        // -1) and (1, 1, 1) are not. The comparison is exact.
        v.plan = r.direction.x == 0 && r.direction.y == 0 && r.direction.z > 0;
        vp->SetRectangle(r.center.x, r.center.y, r.width, r.height);
        return vp;
    }
    // Here paper is null, so a null block means model space.
    if (r.status < 2 || !destination.IsBlock()) return nullptr;
    // These replace the layer, colour and width just copied from the record. Index 7 and the white
    // rgb are set together so that they agree.
    vp->layer = 0;
    vp->rgb = 0xFFFFFF;
    vp->colorIndex = 7;
    vp->visible = 1;
    vp->lineWidth = 1;
    vp->SetRectangle(r.center.x, r.center.y, r.width, r.height);
    return vp;
}
