#include "dwg/DwgEntityDecoders.h"

#include "dwg/DwgEntities.h"
#include "dwg/DwgMultiLeader.h"

void DecodeDwgEndBlockOrSequenceEnd(DwgBitStream& s, DwgObject& object) {
    if (!BeginDwgEntity<DwgNoFields>(s, object)) return;
    ReadDwgEntityHandleData(s, object);
}

DwgTypeDecoder FindDwgEntityDecoder(uint32_t type) {
    switch (type) {
    case 5:
    case 6: return DecodeDwgEndBlockOrSequenceEnd;
    case kDwgTypeMultiLeader: return DecodeDwgMultiLeader;
    case kDwgTypeTable: return DecodeDwgTable;
    // The entity types with fields of their own (TEXT 1, BLOCK 4, INSERT 7,
    // MINSERT 8, VERTEX 10 and 11, POLYLINE 15 and 16, ARC 17, CIRCLE 18,
    // LINE 19, DIMENSION 20 to 26, POINT 27, SOLID 31, ELLIPSE 35, SPLINE 36,
    // MTEXT 44, MLINE 47, LWPOLYLINE 77, HATCH 78) join this table with their
    // decoders; until then they are kept as raw bytes.
    default: return FindDwgEntityTypeDecoder(type);
    }
}
