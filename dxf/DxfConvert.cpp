#include "dxf/DxfConvert.h"

#include "drawing/AciPalette.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfTables.h"
#include "entities/mmBlock.h"

DxfConversion DxfConversionOf(uint16_t kind) {
    switch (kind) {
    case DxfKind::Line: return ConvertDxfLine;
    case DxfKind::Point: return ConvertDxfPoint;
    case DxfKind::Circle: return ConvertDxfCircle;
    case DxfKind::Arc: return ConvertDxfArc;
    case DxfKind::Polyline: return ConvertDxfPolyline;
    case DxfKind::Face3D: return ConvertDxfFace;
    case DxfKind::Text: return ConvertDxfText;
    case DxfKind::MText: return ConvertDxfMText;
    case DxfKind::Spline: return ConvertDxfSpline;
    case DxfKind::Insert: return ConvertDxfInsert;
    case DxfKind::Hatch: return ConvertDxfHatch;
    case DxfKind::Dimension: return ConvertDxfDimension;
    case DxfKind::Viewport: return ConvertDxfViewport;
    default: return nullptr;  // ELLIPSE and SOLID create nothing
    }
}

int32_t DxfLayerLookup::NumberOf(const std::string& name) {
    if (name.empty()) return 0;
    if (haveLast_ && name == lastName_) return lastNumber_;
    int32_t number = 0;
    for (const auto& entry : Drawing().layers) {
        if (entry.second.number != -1 && DxfTextEquals(name, entry.second.name)) {
            number = entry.second.number;
            break;
        }
    }
    lastName_ = name;
    lastNumber_ = number;
    haveLast_ = true;
    return number;
}

void ResolveProperties(const DxfEntityHeader& header, mmObject& p, DxfLayerLookup* lookup) {
    const DrawingDatabase& db = Drawing();
    DxfLayerLookup local;
    const int32_t layerNumber = (lookup ? lookup : &local)->NumberOf(header.layer);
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
    p.visible = shown;
    p.lineWeight = -1;
    p.lineWidth = width;
    p.number = db.entityCounter;
    p.selected = p.selected2 = p.selected3 = 0;
    p.background = db.backgroundValue;
}

void ReadEntities(DxfReader& reader, const DxfDestination& destination) {
    DrawingDatabase& db = Drawing();
    DxfEntityRecord record;
    DxfLayerLookup lookup;
    mmObject properties;
    while (ReadEntityRecord(reader, record)) {
        if (record.header.paperSpace) continue;
        const DxfConversion convert = DxfConversionOf(record.header.kind);
        if (!convert) continue;
        ResolveProperties(record.header, properties, &lookup);
        EntityPtr entity = convert(record, properties, destination);
        if (!entity) continue;
        if (destination.block) {
            destination.block->AddEntity(entity);
        } else {
            db.AppendEntity(entity);
            ++db.entityCounter;
        }
    }
}
