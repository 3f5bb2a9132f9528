// The table objects: the block, layer, text style, line type and dimension
// style table controls and their records (BLOCK record, LAYER, STYLE, LTYPE,
// DIMSTYLE).
#pragma once

#include "dwg/DwgObjectDecoder.h"

#include <string>
#include <vector>

// Block table control (type 48).
struct DwgBlockControl : DwgTypeData {
    uint32_t entryCount = 0;
    DwgHandleRef* owner = nullptr;
    DwgHandleRef* extensionDictionary = nullptr;
    std::vector<DwgHandleRef*> entries;  // the BLOCK records
    DwgHandleRef* modelSpace = nullptr;
    DwgHandleRef* paperSpace = nullptr;
};

// Layer (type 50), text style (52), line type (56) and dimension style (68)
// table controls.
struct DwgTableControl : DwgTypeData {
    uint32_t entryCount = 0;
    DwgHandleRef* owner = nullptr;
    DwgHandleRef* extensionDictionary = nullptr;
    std::vector<DwgHandleRef*> entries;
};

// What every table record starts with (its name and flags) and the
// references every record holds first.
struct DwgTableEntry : DwgTypeData {
    std::string name;
    uint8_t flag64 = 0;
    uint32_t xrefIndex = 0;
    uint8_t dependent = 0;
    DwgHandleRef* owner = nullptr;  // the table control
    std::vector<DwgHandleRef*> reactors;
    DwgHandleRef* extensionDictionary = nullptr;
};

// BLOCK record, the block header (type 49).
struct DwgBlockRecord : DwgTableEntry {
    uint8_t anonymous = 0;
    uint8_t hasAttributes = 0;
    uint8_t isXref = 0;
    uint8_t overlaid = 0;
    uint8_t loaded = 0;  // R2000 on: 1 for a reference unloaded in the drawing
    uint32_t ownedObjectCount = 0;  // R2004 and later
    double baseX = 0, baseY = 0, baseZ = 0;
    std::string xrefPath;
    uint32_t insertCount = 0;
    std::string description;
    uint32_t previewSize = 0;
    std::vector<uint8_t> preview;
    DwgHandleRef* nullReference = nullptr;
    DwgHandleRef* blockEntity = nullptr;
    DwgHandleRef* firstEntity = nullptr;  // R13 to R2000
    DwgHandleRef* lastEntity = nullptr;
    std::vector<DwgHandleRef*> ownedObjects;  // R2004 and later
    DwgHandleRef* endBlock = nullptr;
    std::vector<DwgHandleRef*> inserts;
    DwgHandleRef* layout = nullptr;
};

// LAYER (type 51).
struct DwgLayer : DwgTableEntry {
    uint8_t frozen = 0, on = 0, frozenInNew = 0, locked = 0;  // R13 and R14 only
    uint32_t flags = 0;                                        // R2000 and later
    DwgColor color;
    DwgHandleRef* xrefBlock = nullptr;
    DwgHandleRef* plotStyle = nullptr;  // R2000 and later
    DwgHandleRef* lineType = nullptr;
};

// STYLE (type 53): a text style, or a shape file (flag bit 0, no name).
struct DwgTextStyle : DwgTableEntry {
    uint8_t vertical = 0, shapeFile = 0;
    double fixedHeight = 0, widthFactor = 1, oblique = 0;  // oblique in radians
    uint8_t generation = 0;
    double lastHeight = 0;
    std::string fontName, bigFontName;
    DwgHandleRef* xrefBlock = nullptr;
};

// LTYPE (type 57). A dash may carry a shape or a text (a complex line type):
// those are read past, the dash's length still counts.
struct DwgLineType : DwgTableEntry {
    std::string description;
    double patternLength = 0;
    uint8_t alignment = 0;
    // The lengths (positive a dash, negative a gap, 0 a dot), at most 255:
    // their count is one byte.
    std::vector<double> dashes;
    uint16_t shapeFlags = 0;  // the shape flags of every dash together
    // False when the dashes could not be read (their count does not fit in
    // the object, or they run past it): the record then draws solid.
    bool dashesRead = false;
    DwgHandleRef* xrefBlock = nullptr;
};

// DIMSTYLE (type 69): the values the drawing uses; the rest is read past.
struct DwgDimStyle : DwgTableEntry {
    uint32_t DIMTAD = 0;
    double DIMASZ = 0, DIMEXO = 0, DIMEXE = 0, DIMDLE = 0;
    double DIMTXT = 0, DIMGAP = 0, DIMTSZ = 0;
    int32_t DIMADEC = 0, DIMDEC = 4, DIMAUNIT = 0;  // read from R2000 on
    DwgColor DIMCLRD, DIMCLRE, DIMCLRT;
    std::vector<DwgHandleRef*> others;  // two, and from R2000 on four more
};

void DecodeDwgBlockControl(DwgBitStream& stream, DwgObject& object);
void DecodeDwgLayerControl(DwgBitStream& stream, DwgObject& object);
void DecodeDwgStyleControl(DwgBitStream& stream, DwgObject& object);
void DecodeDwgLineTypeControl(DwgBitStream& stream, DwgObject& object);
void DecodeDwgTextStyle(DwgBitStream& stream, DwgObject& object);
void DecodeDwgLineType(DwgBitStream& stream, DwgObject& object);
void DecodeDwgDimStyleControl(DwgBitStream& stream, DwgObject& object);
void DecodeDwgBlockRecord(DwgBitStream& stream, DwgObject& object);
void DecodeDwgLayer(DwgBitStream& stream, DwgObject& object);
void DecodeDwgDimStyle(DwgBitStream& stream, DwgObject& object);
