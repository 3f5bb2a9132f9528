/*
 * Turns parsed DXF entity records into drawing entities and files each one where it belongs.
 * ReadEntities pulls records one at a time; ConvertEntityRecord picks the converter by kind,
 * resolves the shared properties, converts, and then adds the entity to a paper-space list, a
 * block or the drawing itself. Images, multilines and paper-space viewports are also listed in the
 * reader together with the handles or names they refer to.
 */
#include "dxf/DxfConvert.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/EntityProperties.h"
#include "entities/mmBlock.h"
#include "entities/mmImage.h"
#include "entities/mmMLine.h"
#include "entities/mmViewport.h"

DxfConversion DxfConversionOf(uint16_t kind) {
    switch (kind) {
    case DxfKind::Line: return ConvertDxfLine;
    case DxfKind::Point: return ConvertDxfPoint;
    case DxfKind::Circle: return ConvertDxfCircle;
    case DxfKind::Arc: return ConvertDxfArc;
    case DxfKind::Ellipse: return ConvertDxfEllipse;
    case DxfKind::Solid: return ConvertDxfSolid;
    case DxfKind::Ray: case DxfKind::XLine: return ConvertDxfRay;
    case DxfKind::Polyline: return ConvertDxfPolyline;
    case DxfKind::Face3D: return ConvertDxfFace;
    case DxfKind::Text: return ConvertDxfText;
    case DxfKind::Attrib: return ConvertDxfAttrib;
    case DxfKind::MText: return ConvertDxfMText;
    case DxfKind::Spline: return ConvertDxfSpline;
    case DxfKind::Insert: return ConvertDxfInsert;
    case DxfKind::Hatch: return ConvertDxfHatch;
    case DxfKind::Dimension: return ConvertDxfDimension;
    case DxfKind::Viewport: return ConvertDxfViewport;
    case DxfKind::Leader: return ConvertDxfLeader;
    case DxfKind::Image: return ConvertDxfImage;
    case DxfKind::MultiLeader: return ConvertDxfMultiLeader;
    // A table goes through the same converter as an insert, since its drawing is held in an
    // anonymous block.
    case DxfKind::Table: return ConvertDxfInsert;
    case DxfKind::MLine: return ConvertDxfMLine;
    case DxfKind::Proxy: return ConvertDxfProxy;
    case DxfKind::ArcDimension: return ConvertDxfArcDimension;
    case DxfKind::SubDMesh: return ConvertDxfSubDMesh;
    case DxfKind::OleFrame: case DxfKind::Underlay: return ConvertDxfFrame;
    case DxfKind::Shape: return ConvertDxfShape;
    // Null makes ConvertEntityRecord drop the record before its properties are resolved.
    default: return nullptr;
    }
}

namespace {
// Paper-space entities beyond this many in one block are not found by handle.
constexpr size_t kMaxPaperEntities = size_t(1) << 24;
}  // namespace

void ConvertEntityRecord(DxfReader& reader, DxfEntityRecord& record, const DxfDestination& destination,
                         mmObject& properties) {
    DrawingDatabase& db = destination.drawing;
    // Entities of the ENTITIES section marked as paper space belong to the
    // active layout's block.
    const bool toActivePaper = record.header.paperSpace && !destination.IsBlock() && !destination.paper;
    // Entities read for a block definition, or for a destination that already has a paper list,
    // stay there even when flagged as paper space.
    const DxfDestination activePaper{db, nullptr, toActivePaper ? &reader.paper.blocks["*PAPER_SPACE"] : nullptr};
    const DxfDestination& to = toActivePaper ? activePaper : destination;
    const DxfConversion convert = DxfConversionOf(record.header.kind);
    if (!convert) return;
    if (!ResolveEntityProperties(db, record.header, destination.IsBlock(), properties)) return;
    // Must come before convert, which is handed the record and would otherwise see a style number
    // not yet looked up.
    if (record.header.kind == DxfKind::Dimension)
        record.dimension.styleNumber = db.DimStyleNumber(record.dimension.styleName);
    if (record.header.kind == DxfKind::Leader)
        record.leader.styleNumber = db.DimStyleNumber(record.leader.styleName);
    EntityPtr entity = convert(record, properties, to);
    if (!entity) return;
    // The cast is unchecked: ConvertDxfImage has to return an mmImage for every record that is not
    // a wipeout. The definition's handle is listed as decimal text, so hex 2A becomes "42".
    if (record.header.kind == DxfKind::Image && !record.image.wipeout) {
        const DxfImageRecord& r = record.image;
        reader.images.push_back({std::static_pointer_cast<mmImage>(entity), std::to_string(r.def),
                                 uint16_t(r.display), r.brightness, r.contrast, r.fade});
    }
    if (record.header.kind == DxfKind::MLine)
        reader.styledMLines.push_back({std::static_pointer_cast<mmMLine>(entity), record.mline.styleHandle,
                                       record.mline.styleName});
    if (to.paper) {
        if (record.header.kind == DxfKind::Viewport)
            reader.paper.viewports.push_back({std::static_pointer_cast<mmViewport>(entity),
                                              record.viewport.clipHandle, record.viewport.frozenLayers});
        // Handle 0 is not indexed. The size is taken before the entity is added, so the first
        // 16,777,216 qualify; later ones are still stored in the list.
        if (record.header.handle && to.paper->size() < kMaxPaperEntities)
            reader.paper.byHandle.emplace(record.header.handle, entity);
        to.paper->push_back(entity);
    } else if (destination.block) {
        destination.block->AddEntity(entity);
    } else {
        // Only entities placed directly in the drawing raise entityCounter here; those of blocks
        // and paper space do not.
        db.AppendEntity(entity);
        ++db.entityCounter;
    }
}

void ReadEntities(DxfReader& reader, const DxfDestination& destination) {
    DxfEntityRecord record;
    mmObject properties;
    reader.paper.blocks["*PAPER_SPACE"];  // the active layout's block is there, even empty
    while (ReadEntityRecord(reader, record)) ConvertEntityRecord(reader, record, destination, properties);
}
