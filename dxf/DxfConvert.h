// Conversion of DXF entity records into entities of the drawing.
//
// ReadEntities reads records with ReadEntityRecord, resolves each record's
// common properties (ResolveEntityProperties, drawing/EntityProperties.h;
// an invisible record makes nothing), and hands it to the conversion of its
// kind. A conversion creates the entity (common properties first, then the
// geometry) and returns it, or returns nullptr to create nothing; ReadEntities
// appends what it returns to model space or to the block being read.
//
// The conversions live in files of their own: DxfConvertGeometry.cpp (lines,
// points, circles, arcs, polylines, 3D faces), DxfConvertText.cpp (TEXT,
// MTEXT), DxfConvertComposite.cpp (splines, inserts, hatches, dimensions,
// viewports).
#pragma once

#include "dxf/DxfEntityRecords.h"
#include "entities/mmObject.h"

#include <memory>
#include <vector>

class DrawingDatabase;
class mmBlock;

// Where the converted entities go: a block, or model space when block is null.
struct DxfDestination {
    DrawingDatabase& drawing;
    std::shared_ptr<mmBlock> block;
    // A paper-space block's entity list (block is null then).
    std::vector<EntityPtr>* paper = nullptr;
    bool IsBlock() const { return block != nullptr; }
};

// Converts entity records until ReadEntityRecord reports no further entity.
void ReadEntities(DxfReader& reader, const DxfDestination& destination);
// Converts the record just read into the destination, as ReadEntities does
// (`properties` is scratch space).
void ConvertEntityRecord(DxfReader& reader, DxfEntityRecord& record, const DxfDestination& destination,
                         mmObject& properties);

// One conversion per kind. `properties` holds the resolved common properties.
using DxfConversion = EntityPtr (*)(const DxfEntityRecord& record, const mmObject& properties,
                                    const DxfDestination& destination);

// DxfConvertGeometry.cpp
EntityPtr ConvertDxfLine(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfPoint(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfCircle(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfArc(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfPolyline(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfFace(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfProxy(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
// OLE2FRAME and the underlays: their frames; SHAPE: noted, not drawn.
EntityPtr ConvertDxfFrame(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfShape(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfSubDMesh(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfArcDimension(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
// DxfConvertEllipse.cpp
EntityPtr ConvertDxfEllipse(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
// DxfConvertSolid.cpp (SOLID and TRACE)
EntityPtr ConvertDxfSolid(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfRay(const DxfEntityRecord&, const mmObject&, const DxfDestination&);  // RAY and XLINE
// DxfConvertText.cpp
EntityPtr ConvertDxfText(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfAttrib(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
// ConvertDxfText when it changes nothing of the drawing (its text plain
// ASCII, its face opened): true and the entity; false when only
// ConvertDxfText converts it. Safe beside other readers of the drawing.
bool ConvertDxfTextApart(const DxfEntityRecord& record, const mmObject& properties, const DrawingDatabase& drawing,
                         EntityPtr& entity);
EntityPtr ConvertDxfMText(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
// DxfConvertComposite.cpp
EntityPtr ConvertDxfSpline(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfInsert(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfHatch(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfDimension(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
EntityPtr ConvertDxfViewport(const DxfEntityRecord&, const mmObject&, const DxfDestination&);

// DxfConvertAnnotation.cpp
EntityPtr ConvertDxfLeader(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
// IMAGE: its placement and frame (the picture joins it after the read); WIPEOUT: its boundary filled
// with the background.
EntityPtr ConvertDxfImage(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
// MULTILEADER: its leader lines with arrowheads, landings and its text.
EntityPtr ConvertDxfMultiLeader(const DxfEntityRecord&, const mmObject&, const DxfDestination&);
// MLINE: each element along the miters at its offset.
EntityPtr ConvertDxfMLine(const DxfEntityRecord&, const mmObject&, const DxfDestination&);

// The conversion of a kind, nullptr for kinds that create nothing.
DxfConversion DxfConversionOf(uint16_t kind);
