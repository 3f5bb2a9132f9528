#include "dxf/DxfConvert.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/EntityProperties.h"
#include "entities/mmBlock.h"
#include "entities/mmMLine.h"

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

void ReadEntities(DxfReader& reader, const DxfDestination& destination) {
    DrawingDatabase& db = destination.drawing;
    DxfEntityRecord record;
    mmObject properties;
    while (ReadEntityRecord(reader, record)) {
        if (record.header.paperSpace) continue;
        const DxfConversion convert = DxfConversionOf(record.header.kind);
        if (!convert) continue;
        if (!ResolveEntityProperties(db, record.header, destination.IsBlock(), properties)) continue;
        if (record.header.kind == DxfKind::Dimension)
            record.dimension.styleNumber = db.DimStyleNumber(record.dimension.styleName);
        if (record.header.kind == DxfKind::Leader)
            record.leader.styleNumber = db.DimStyleNumber(record.leader.styleName);
        EntityPtr entity = convert(record, properties, destination);
        if (!entity) continue;
        if (record.header.kind == DxfKind::MLine)
            reader.styledMLines.push_back({std::static_pointer_cast<mmMLine>(entity), record.mline.styleHandle,
                                           record.mline.styleName});
        if (destination.block) {
            destination.block->AddEntity(entity);
        } else {
            db.AppendEntity(entity);
            ++db.entityCounter;
        }
    }
}
