/*
 * Walks the sections of a DXF file and turns the records of its TABLES section into layers, line
 * types, text styles and dimension styles of the drawing. ReadTables finds each table and calls
 * NextTableRecord until the table ends; NextRecord does the shared reading, with one Store
 * function for each record type. The reader's sectionKind and tableKind carry the position between
 * these calls, and NextRecord clears them as it meets ENDTAB and ENDSEC. References that may point
 * forward in the file, such as a dimension style's text style, are settled after the last table.
 */
#include "dxf/DxfTables.h"

#include "dxf/DxfFileFacts.h"

#include "render/AciPalette.h"
#include "render/DrawingColor.h"
#include "drawing/DrawingDatabase.h"
#include "drawing/EntityProperties.h"
#include "drawing/LineWeights.h"
#include "render/LinePattern.h"
#include "dxf/DxfEntityRecords.h"
#include "dxf/DxfPaperSpace.h"

#include <algorithm>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Only the value is compared, not the group code. A name not listed gives Other, which lets the
// walk go on to the next section.
uint32_t SectionKindOf(const DxfGroup& g) {
    if (g.ValueIs("HEADER")) return DxfSection::Header;
    if (g.ValueIs("TABLES")) return DxfSection::Tables;
    if (g.ValueIs("BLOCKS")) return DxfSection::Blocks;
    if (g.ValueIs("ENTITIES")) return DxfSection::Entities;
    if (g.ValueIs("OBJECTS")) return DxfSection::Objects;
    return DxfSection::Other;
}

uint32_t TableKindOf(const DxfGroup& g) {
    if (g.ValueIs("DIMSTYLE")) return DxfTable::DimStyle;
    if (g.ValueIs("LAYER")) return DxfTable::Layer;
    if (g.ValueIs("LTYPE")) return DxfTable::LType;
    if (g.ValueIs("STYLE")) return DxfTable::Style;
    return DxfTable::Other;
}

void StoreLayerGroup(DxfLayerRecord& rec, const DxfGroup& g) {
    switch (g.code) {
    case 2: rec.name.assign(g.text, size_t(g.length)); break;
    case 62:
        rec.colorIndex = g.Int();
        // Tells a stored colour 0 from a record without a 62, which also leaves colorIndex at 0;
        // NoteStoredLayer depends on it.
        rec.colorGiven = true;
        break;
    case 70: rec.flags = g.Int(); break;
    // The mask keeps the low 24 bits, so a stored colour is never negative and cannot be taken for
    // the -1 of an absent one: 0x01FF8000 becomes 0xFF8000.
    case 420: rec.trueColor = int32_t(uint32_t(g.Int()) & 0xFFFFFF); break;
    case 6: rec.lineType.assign(g.text, size_t(g.length)); break;
    case 5: rec.handle.assign(g.text, size_t(g.length)); break;
    case 370: rec.lineWeight = g.Int(); break;
    default: break;
    }
}

void StoreLineTypeGroup(DxfLineTypeRecord& rec, const DxfGroup& g) {
    if (g.code == 2) rec.name.assign(g.text, size_t(g.length));
    else if (g.code == 49 && rec.elements.size() <= LinePatternTable::kMaxElements)
        rec.elements.push_back(g.Real());
}

// Values the file leaves out keep the defaults of DxfDimStyleRecord, such as 4 decimals and text
// colour 256. The text style is kept as a handle here, since its name may not be known yet.
void StoreDimStyleGroup(DxfDimStyleRecord& rec, const DxfGroup& g) {
    switch (g.code) {
    case 2: rec.name.assign(g.text, size_t(g.length)); break;
    case 6: rec.arrowBlock1.assign(g.text, size_t(g.length)); break;
    case 7: rec.arrowBlock2.assign(g.text, size_t(g.length)); break;
    case 41: rec.arrowSize = g.Real(); break;
    case 42: rec.extOffset = g.Real(); break;
    case 44: rec.extExtension = g.Real(); break;
    case 46: rec.dimExtension = g.Real(); break;
    case 77: rec.textVertical = g.Int(); break;
    case 140: rec.textHeight = g.Real(); break;
    case 147: rec.textGap = g.Real(); break;
    case 176: rec.dimLineColor = g.Int(); break;
    case 177: rec.extLineColor = g.Int(); break;
    case 178: rec.textColor = g.Int(); break;
    case 142: rec.tickSize = g.Real(); break;
    case 179: rec.angularDecimals = g.Int(); break;
    case 271: rec.decimals = g.Int(); break;
    case 275: rec.angularUnit = g.Int(); break;
    case 340: rec.textStyleHandle.assign(g.text, size_t(g.length)); break;
    default: break;
    }
}

// The common frame of both record kinds: find the record, read its groups,
// then look at what follows it.
template <class Record, class Store>
uint32_t NextRecord(DxfReader& r, Record& rec, const char* name, uint32_t kind, Store store) {
    uint32_t result = 0;
    // The records of this table lie before its ENDTAB.
    if (r.FindGroupZero(name, "ENDTAB", "ENDSEC")) {
        // Callers reuse one record for the whole table, so without this reset a layer lacking a 62
        // would take the colour of the layer before it.
        rec = Record{};
        DxfGroup g;
        while (true) {
            // Marked before every group, because only reading a group shows whether it is the 0
            // that starts the next item; Rewind then puts that one group back for the next search.
            r.Mark();
            r.ReadGroup(g);
            if (g.code == 0) break;
            store(rec, g);
        }
        r.Rewind();
        result = kind;
    }
    // Looks one group ahead, whether or not a record was found, so that the caller learns from
    // tableKind and sectionKind that the table or section is over. Anything other than ENDTAB is
    // put back.
    DxfGroup g;
    r.Mark();
    r.ReadGroup(g);
    if (g.Is(0, "ENDTAB")) {
        r.tableKind = DxfTable::None;
        r.Mark();
        // After ENDTAB either the section ends, and ENDSEC stays consumed, or another TABLE
        // follows and must be put back for ReadTables to find.
        r.ReadGroup(g);
        if (g.Is(0, "ENDSEC")) r.sectionKind = DxfSection::None;  // stays after it
        else r.Rewind();
    } else {
        r.Rewind();
    }
    return result;
}

}  // namespace

std::wstring WidenDxfText(const std::string& text) {
    std::wstring w(text.size(), L'\0');
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed: 0xE9 has to
    // become 0x00E9. No code page is applied.
    for (size_t i = 0; i < text.size(); ++i) w[i] = wchar_t(static_cast<unsigned char>(text[i]));
    return w;
}

uint32_t NextSection(DxfReader& r) {
    // Cleared first, so that a failed search leaves no stale kind behind for loops that test
    // sectionKind.
    r.sectionKind = DxfSection::None;
    if (!r.FindGroupZero("SECTION")) return 0;
    // A SECTION with nothing after it has no name to read and counts as no section.
    if (r.AtEnd()) return 0;
    DxfGroup g;
    r.ReadGroup(g);  // normally (2, name)
    r.sectionKind = SectionKindOf(g);
    return r.sectionKind;
}

uint32_t NextTableRecord(DxfReader& r, DxfLayerRecord& rec) {
    return NextRecord(r, rec, "LAYER", DxfTable::Layer, StoreLayerGroup);
}

uint32_t NextTableRecord(DxfReader& r, DxfLineTypeRecord& rec) {
    return NextRecord(r, rec, "LTYPE", DxfTable::LType, StoreLineTypeGroup);
}

uint32_t NextTableRecord(DxfReader& r, DxfDimStyleRecord& rec) {
    return NextRecord(r, rec, "DIMSTYLE", DxfTable::DimStyle, StoreDimStyleGroup);
}

uint32_t NextTableRecord(DxfReader& r, DxfStyleRecord& rec) {
    return NextRecord(r, rec, "STYLE", DxfTable::Style, [](DxfStyleRecord& s, const DxfGroup& g) {
        switch (g.code) {
        case 2: s.name.assign(g.text, size_t(g.length)); break;
        case 5: s.handle.assign(g.text, size_t(g.length)); break;
        case 40: s.fixedHeight = g.Real(); break;
        case 41: s.widthFactor = g.Real(); break;
        case 50: s.oblique = g.Real(); break;
        case 3: s.font.file.assign(g.text, size_t(g.length)); break;
        case 4: s.font.bigFont.assign(g.text, size_t(g.length)); break;
        // Groups 1000 and 1071 mean something only under the application named before them, so
        // each 1001 switches the state on or off, and the order of the groups matters.
        case 1001: s.inAcadData = std::string(g.text, size_t(g.length)) == "ACAD"; break;
        case 1000:
            // The first non-empty string under ACAD is the family; later ones do not replace it.
            if (s.inAcadData && s.font.family.empty()) s.font.family.assign(g.text, size_t(g.length));
            break;
        case 1071:
            if (s.inAcadData) {
                const long flags = long(g.Int());
                s.font.bold = (flags & kStyleFlagBold) != 0;
                s.font.italic = (flags & kStyleFlagItalic) != 0;
            }
            break;
        default: break;
        }
    });
}

namespace {
// Records the layer as the file stores it, before InsertDxfLayer turns it into drawn values.
// Without a 62 the index keeps DxfStoredLayer's own default, and a true colour of 0 still counts
// as present.
void NoteStoredLayer(DxfFileFacts& facts, const DxfLayerRecord& rec) {
    DxfStoredLayer layer;
    layer.name = rec.name;
    if (rec.colorGiven) layer.colorIndex = rec.colorIndex;
    layer.hasTrueColor = rec.trueColor >= 0;
    layer.trueColor = layer.hasTrueColor ? uint32_t(rec.trueColor) : 0;
    layer.flags = rec.flags;
    facts.layers.push_back(std::move(layer));
}
}  // namespace

void ReadTables(DxfReader& r, DrawingDatabase& db) {
    // Dimension styles whose text style's handle was not known yet (a STYLE
    // table after the DIMSTYLE table), by number.
    std::vector<std::pair<int32_t, std::string>> laterTextStyles;
    while (r.sectionKind == DxfSection::Tables) {
        uint32_t kind = 0;
        if (r.FindGroupZero("TABLE", "ENDSEC")) {
            DxfGroup g;
            r.ReadGroup(g);  // normally (2, table name)
            r.tableKind = TableKindOf(g);
            kind = r.tableKind;
        }
        // No further TABLE before ENDSEC: the section is done.
        if (kind == 0) break;
        if (kind == DxfTable::Layer) {
            DxfLayerRecord rec;
            while (NextTableRecord(r, rec) == DxfTable::Layer) {
                if (r.facts) NoteStoredLayer(*r.facts, rec);
                InsertDxfLayer(db, rec, &r);
                // The record just read may have been the table's last, with ENDTAB already
                // consumed. Another call would then search on into the following table and pass
                // over its records. The other three loops check for the same reason.
                if (r.sectionKind != DxfSection::Tables || r.tableKind != DxfTable::Layer) break;
            }
        } else if (kind == DxfTable::LType) {
            DxfLineTypeRecord rec;
            while (NextTableRecord(r, rec) == DxfTable::LType) {
                db.lineTypes.Add(rec.name, rec.elements);
                if (r.sectionKind != DxfSection::Tables || r.tableKind != DxfTable::LType) break;
            }
        } else if (kind == DxfTable::DimStyle) {
            DxfDimStyleRecord rec;
            while (NextTableRecord(r, rec) == DxfTable::DimStyle) {
                const int32_t number = InsertDxfDimStyle(db, rec, &r);
                const auto added = db.dimStyles.find(number);
                // Only styles that name a handle but got no style name wait for the end; the
                // number finds them again in dimStyles.
                if (!rec.textStyleHandle.empty() && added != db.dimStyles.end() && added->second.textStyle.empty())
                    laterTextStyles.emplace_back(number, DxfUpper(rec.textStyleHandle));
                if (r.sectionKind != DxfSection::Tables || r.tableKind != DxfTable::DimStyle) break;
            }
        } else if (kind == DxfTable::Style) {
            DxfStyleRecord rec;
            while (NextTableRecord(r, rec) == DxfTable::Style) {
                AddTextStyle(db.textStyles, rec.name, rec.fixedHeight, rec.widthFactor, rec.oblique, rec.font);
                // Keys are upper case because handles may be written in either case, and emplace
                // keeps the first style when a handle repeats.
                if (!rec.handle.empty()) r.textStylesByHandle.emplace(DxfUpper(rec.handle), rec.name);
                if (r.sectionKind != DxfSection::Tables || r.tableKind != DxfTable::Style) break;
            }
        }
        // Any other table: its records are passed over by the next search.
    }
    // A line type table after the layer table: the layers' patterns anew.
    db.SettleLayerPatterns();
    // All STYLE tables have been read by now. A handle still not found leaves textStyle empty,
    // which stands for STANDARD.
    for (const auto& [number, handle] : laterTextStyles) {
        const auto found = r.textStylesByHandle.find(handle);
        const auto style = db.dimStyles.find(number);
        if (found != r.textStylesByHandle.end() && style != db.dimStyles.end()) style->second.textStyle = found->second;
    }
}

void InsertDxfLayer(DrawingDatabase& db, const DxfLayerRecord& rec, DxfReader* r) {
    LayerRecord layer;
    layer.name = WidenDxfText(rec.name);
    layer.colorIndex = rec.colorIndex;
    layer.rgb = LayerColorRgb(rec.colorIndex, rec.trueColor);
    layer.colorName.clear();
    // A frozen layer (flag bit 0) and a layer that is off (negative colour)
    // hide their entities.
    layer.shown = (rec.flags & 1) == 0 && rec.colorIndex >= 0 ? 1 : 0;
    layer.unlocked = 1;
    // Caps the weight at 211, that is 2.11 mm; negative values pass through to LineWeightToPixels
    // as they are.
    layer.lineWidth = LineWeightToPixels(std::min<int32_t>(rec.lineWeight, 211));
    layer.lineTypeKey = LineTypeKey(rec.lineType);
    // The number exists only once the layer is added, so the handle is entered afterwards; a
    // repeated handle ends up with the last layer's number.
    const int32_t number = db.AddLayer(layer);
    if (r && !rec.handle.empty())
        r->paper.layersByHandle[ParseDxfHandle(rec.handle.data(), int32_t(rec.handle.size()))] = number;
}

int32_t InsertDxfDimStyle(DrawingDatabase& db, const DxfDimStyleRecord& rec, const DxfReader* r) {
    DimStyleRecord style;
    style.name = WidenDxfText(rec.name);
    style.arrowBlock1 = WidenDxfText(rec.arrowBlock1);
    style.arrowBlock2 = WidenDxfText(rec.arrowBlock2);
    style.arrowSize = rec.arrowSize;
    style.extOffset = rec.extOffset;
    style.extExtension = rec.extExtension;
    style.dimExtension = rec.dimExtension;
    style.textHeight = rec.textHeight;
    style.textGap = rec.textGap;
    style.textVertical = rec.textVertical;
    style.dimLineColor = rec.dimLineColor;
    style.extLineColor = rec.extLineColor;
    style.textColor = rec.textColor;
    style.tickSize = rec.tickSize;
    style.angularDecimals = rec.angularDecimals;
    style.decimals = rec.decimals;
    style.angularUnit = rec.angularUnit;
    // Without a reader, or with a handle not seen so far, textStyle stays empty; ReadTables tests
    // for exactly that to decide whether to try again later.
    if (r && !rec.textStyleHandle.empty()) {
        const auto found = r->textStylesByHandle.find(DxfUpper(rec.textStyleHandle));
        if (found != r->textStylesByHandle.end()) style.textStyle = found->second;
    }
    return db.AddDimStyle(style);
}
