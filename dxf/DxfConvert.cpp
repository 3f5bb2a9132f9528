#include "dxf/DxfConvert.h"

#include "render/AciPalette.h"
#include "render/DrawingColor.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfTables.h"
#include "drawing/LineTypeTable.h"
#include "drawing/LineWeights.h"
#include "entities/mmBlock.h"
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
    case DxfKind::Table: return ConvertDxfInsert;
    case DxfKind::MLine: return ConvertDxfMLine;
    default: return nullptr;
    }
}

int32_t DxfLayerNumber(const DrawingDatabase& db, const std::string& name, DxfReader* reader) {
    if (name.empty()) return 0;
    if (reader) {
        if (!reader->layerIndexValid) BuildLayerIndex(*reader, db);
        auto it = reader->layerIndex.find(name);
        return it == reader->layerIndex.end() || it->second == -1 ? 0 : it->second;
    }
    for (const auto& entry : db.layers)
        if (entry.second.number != -1 && DxfTextEquals(name, entry.second.name)) return entry.second.number;
    return 0;
}

void ResolveProperties(const DrawingDatabase& db, const DxfEntityHeader& header, mmObject& p, DxfReader* reader) {
    const int32_t layerNumber = DxfLayerNumber(db, header.layer, reader);
    const int32_t index = header.colorIndex;  // sign-extended from 16 bits

    p.layer = layerNumber;
    p.colorIndex = index;
    // An entity whose layer number names no record (a file that redefined
    // layer "0" and an entity on an undefined layer) is drawn as on a white,
    // shown layer of width 1.
    uint32_t layerRgb = 0xFFFFFF;
    uint8_t shown = 1;
    uint32_t width = 1;
    auto it = db.layers.find(layerNumber);
    if (it != db.layers.end()) {
        layerRgb = it->second.rgb;
        shown = it->second.shown;
        width = it->second.lineWidth;
    }
    if (index == 256) p.rgb = layerRgb;
    else if (index == 0) p.rgb = 0;
    else if (uint32_t(index) >= 256) p.rgb = uint32_t(index);  // a direct RGB value
    else p.rgb = PaletteRgb(index);
    // A true colour takes precedence over the index, which stays as read.
    if (header.trueColor >= 0) p.rgb = TrueColorRgb(uint32_t(header.trueColor));
    p.visible = shown;
    // The entity's own weight before the layer's.
    p.lineWidth = EntityLineWidth(header.lineWeight, width);
    p.linePattern = -1;
}

namespace {

// The dash pattern of the entity's line type, or of its layer's when it has
// none or names the layer's; by block and every other name draw solid (-1).
int32_t LinePatternOf(DrawingDatabase& db, const DxfEntityHeader& header, const DxfReader& reader) {
    if (reader.lineTypes.Empty()) return -1;
    const auto layer = reader.layerLineTypes.find(header.layer);
    return EntityLinePattern(db.linePatterns, reader.lineTypes, header.lineType,
                             layer == reader.layerLineTypes.end() ? nullptr : &layer->second, header.lineTypeScale);
}

}  // namespace

namespace {
// Paper-space entities beyond this many in one block are not found by handle.
constexpr size_t kMaxPaperEntities = size_t(1) << 24;
}  // namespace

void ReadEntities(DxfReader& reader, const DxfDestination& destination) {
    DrawingDatabase& db = destination.drawing;
    DxfEntityRecord record;
    mmObject properties;
    // Entities of the ENTITIES section marked as paper space belong to the
    // active layout's block.
    const DxfDestination activePaper{db, nullptr, &reader.paper.blocks["*PAPER_SPACE"]};
    while (ReadEntityRecord(reader, record)) {
        const bool toActivePaper = record.header.paperSpace && !destination.IsBlock() && !destination.paper;
        const DxfDestination& to = toActivePaper ? activePaper : destination;
        const DxfConversion convert = DxfConversionOf(record.header.kind);
        if (!convert) continue;
        ResolveProperties(db, record.header, properties, &reader);
        properties.linePattern = LinePatternOf(db, record.header, reader);
        // Inside a block an entity on layer 0 takes the layer of the
        // reference that places it: its own layer hides nothing.
        if (destination.IsBlock() && record.header.layer == "0") properties.visible = 1;
        if (record.header.kind == DxfKind::Dimension)
            record.dimension.styleNumber = DxfDimStyleNumber(db, record.dimension.styleName, &reader);
        if (record.header.kind == DxfKind::Leader)
            record.leader.styleNumber = DxfDimStyleNumber(db, record.leader.styleName, &reader);
        EntityPtr entity = convert(record, properties, to);
        if (!entity) continue;
        if (record.header.kind == DxfKind::MLine)
            reader.styledMLines.push_back({std::static_pointer_cast<mmMLine>(entity), record.mline.styleHandle,
                                           record.mline.styleName});
        if (to.paper) {
            if (record.header.kind == DxfKind::Viewport)
                reader.paper.viewports.push_back({std::static_pointer_cast<mmViewport>(entity),
                                                  record.viewport.clipHandle, record.viewport.frozenLayers});
            if (record.header.handle && to.paper->size() < kMaxPaperEntities)
                reader.paper.byHandle.emplace(record.header.handle, entity);
            to.paper->push_back(entity);
        } else if (destination.block) {
            destination.block->AddEntity(entity);
        } else {
            db.AppendEntity(entity);
            ++db.entityCounter;
        }
    }
}
