// Sections and tables of a DXF file: the section walk and the LAYER and
// DIMSTYLE records that go into the drawing database.
#pragma once

#include "drawing/TextStyle.h"
#include "dxf/DxfGroupReader.h"

#include <cstdint>
#include <string>
#include <vector>

class DrawingDatabase;

// The groups of one LAYER table record.
struct DxfLayerRecord {
    std::string name;        // 2
    int32_t colorIndex = 0;  // 62; negative: the layer is off
    bool colorGiven = false;  // the record holds a 62
    int32_t lineWeight = 0;  // 370, hundredths of a millimetre
    int32_t flags = 0;       // 70; bit 0 frozen
    int32_t trueColor = -1;  // 420, 0xRRGGBB; -1 when absent
    std::string lineType;    // 6
    std::string handle;      // 5
};

// The groups of one LTYPE table record that the drawing uses.
struct DxfLineTypeRecord {
    std::string name;               // 2
    std::vector<double> elements;   // 49, at most LinePatternTable::kMaxElements + 1
};

// The groups of one DIMSTYLE table record.
struct DxfDimStyleRecord {
    std::string name;         // 2
    std::string arrowBlock1;  // 6, DIMBLK1
    std::string arrowBlock2;  // 7, DIMBLK2
    double arrowSize = 0;     // 41, DIMASZ
    double extOffset = 0;     // 42, DIMEXO
    double extExtension = 0;  // 44, DIMEXE
    double dimExtension = 0;  // 46, DIMDLE
    double textHeight = 0;    // 140, DIMTXT
    double textGap = 0;       // 147, DIMGAP
    int32_t textVertical = 0;   // 77, DIMTAD
    int32_t dimLineColor = 0;   // 176, DIMCLRD
    int32_t extLineColor = 0;   // 177, DIMCLRE
    int32_t textColor = 256;    // 178, DIMCLRT; 256 when absent
    double tickSize = 0;        // 142, DIMTSZ
    int32_t angularDecimals = 0;  // 179, DIMADEC
    int32_t decimals = 4;         // 271, DIMDEC
    std::string textStyleHandle;  // 340, DIMTXSTY: the handle of its text style
    int32_t angularUnit = 0;      // 275, DIMAUNIT
};

// The kind of the next section (DxfSection), 0 when there is none.
uint32_t NextSection(DxfReader& reader);

// Reads the next record of the current table; the table kind when one was
// read, else 0. Clears tableKind at ENDTAB and sectionKind at ENDSEC.
uint32_t NextTableRecord(DxfReader& reader, DxfLayerRecord& record);
uint32_t NextTableRecord(DxfReader& reader, DxfDimStyleRecord& record);
uint32_t NextTableRecord(DxfReader& reader, DxfLineTypeRecord& record);

// A STYLE record: name (2), fixed height (40), width factor (41), oblique
// angle (50), font file (3), big font file (4), and in the extended data of
// the application ACAD (1001) the TrueType family (1000) and its flags (1071).
struct DxfStyleRecord {
    std::string name;
    std::string handle;  // 5
    double fixedHeight = 0, widthFactor = 1, oblique = 0;
    TextStyleFont font;
    bool inAcadData = false;  // the groups after 1001 ACAD
};
uint32_t NextTableRecord(DxfReader& reader, DxfStyleRecord& record);

// Reads the tables of the TABLES section the reader stands in.
void ReadTables(DxfReader& reader, DrawingDatabase& drawing);

// Into the drawing: replaces an earlier record of the same name, numbered by
// the database's counter. With a reader, the layer's handle finds its number
// (for the viewports' frozen layers).
void InsertDxfLayer(DrawingDatabase& drawing, const DxfLayerRecord& record, DxfReader* reader = nullptr);
// With a reader, its text style handle finds the style's name. Gives the
// style's number.
int32_t InsertDxfDimStyle(DrawingDatabase& drawing, const DxfDimStyleRecord& record, const DxfReader* reader = nullptr);

// 8-bit DXF text to a wide string, character by character.
std::wstring WidenDxfText(const std::string& text);
