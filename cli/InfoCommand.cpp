#include "cli/InfoCommand.h"

#include "cli/Convert.h"
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgEntities.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgReader.h"
#include "dwg/DwgTableObjects.h"
#include "dxf/DxfConvert.h"
#include "dxf/DxfEntityRecords.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlock.h"
#include "platform/PathText.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string>

namespace {

const char* const kReleaseNames[] = {"", "R13 (AC1012)", "R14 (AC1014)", "R2000 (AC1015)", "R2004 (AC1018)",
                                     "R2007 (AC1021)", "R2010 (AC1024)", "R2013 or later"};

// 8-bit names of the file, shown as they are.
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 256 ? static_cast<char>(c) : '?';
    return s;
}

const char* EntityTypeName(uint32_t code) {
    switch (code) {
    case TypeCode::Polyline: return "POLYLINE";
    case TypeCode::Circle: return "CIRCLE";
    case TypeCode::Arc: return "ARC";
    case TypeCode::Point: return "POINT";
    case TypeCode::Line: return "LINE";
    case TypeCode::Spline: return "SPLINE";
    case TypeCode::BlockRef: return "INSERT";
    case TypeCode::Hatch: return "HATCH";
    case TypeCode::Text: return "TEXT";
    case TypeCode::MText: return "MTEXT";
    case TypeCode::Viewport: return "VIEWPORT";
    case TypeCode::Dimension: return "DIMENSION";
    case TypeCode::Leader: return "LEADER";
    case TypeCode::MultiLeader: return "MULTILEADER";
    case TypeCode::Wipeout: return "WIPEOUT";
    case TypeCode::MLine: return "MLINE";
    default: return "OBJECT";
    }
}

void PrintCounts(std::FILE* out, const std::map<std::string, size_t>& counts) {
    for (const auto& [name, count] : counts) std::fprintf(out, "  %-24s %zu\n", name.c_str(), count);
}

// Record kinds of a text DXF file's ENTITIES section that its conversion
// turns into nothing, with their counts (vertices and sequence ends belong
// to their polylines and inserts).
std::map<std::string, size_t> DxfKindsNotDrawn(const std::string& path) {
    std::map<std::string, size_t> kinds;
    std::ifstream in(path, std::ios::binary);
    std::string code, value;
    bool entities = false, afterSection = false;
    auto trim = [](std::string& t) {
        while (!t.empty() && (t.back() == '\r' || t.back() == ' ')) t.pop_back();
        const size_t a = t.find_first_not_of(' ');
        t = a == std::string::npos ? std::string() : t.substr(a);
    };
    while (std::getline(in, code) && std::getline(in, value)) {
        trim(code);
        trim(value);
        if (afterSection && code == "2") entities = value == "ENTITIES";
        afterSection = code == "0" && value == "SECTION";
        if (code != "0" || !entities) continue;
        if (value == "ENDSEC") entities = false;
        if (value == "ENDSEC" || value == "VERTEX" || value == "SEQEND" || value.size() > 64) continue;
        const uint16_t kind = DxfKindOfName(value.data(), int32_t(value.size()));
        if (kind == DxfKind::None || !DxfConversionOf(kind)) ++kinds[value];
    }
    return kinds;
}

void PrintNotDrawn(std::FILE* out, const std::map<std::string, size_t>& kinds) {
    std::fprintf(out, "kinds not drawn: %zu\n", kinds.size());
    PrintCounts(out, kinds);
}

// The release from the $ACADVER header variable, or "unknown".
std::string DxfRelease(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int lines = 0; lines < 200000 && std::getline(in, line); ++lines) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line != "$ACADVER") continue;
        std::string code, value;
        if (std::getline(in, code) && std::getline(in, value)) {
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
            return value;
        }
        break;
    }
    return "unknown (no $ACADVER)";
}

int InfoDxf(const std::string& path, const std::wstring& wide, std::FILE* out) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    if (!ReadDxfFile(db, wide)) {
        std::fprintf(out, "file: %s\nformat: DXF\nthe file could not be read as DXF\n", path.c_str());
        return 1;
    }
    std::fprintf(out, "file: %s\nformat: DXF\nrelease: %s\n", path.c_str(), DxfRelease(path).c_str());
    std::map<std::string, size_t> counts;
    for (const EntityPtr& e : db.entities) ++counts[EntityTypeName(e->type)];
    std::fprintf(out, "entities: %zu\n", db.entities.size());
    PrintCounts(out, counts);
    PrintNotDrawn(out, DxfKindsNotDrawn(path));
    std::fprintf(out, "layers: %zu\n", db.layers.size());
    for (const auto& [number, layer] : db.layers)
        std::fprintf(out, "  %-24s colour %d (RGB %u,%u,%u)%s\n", Narrow(layer.name).c_str(), layer.colorIndex,
                     layer.rgb & 0xFF, (layer.rgb >> 8) & 0xFF, (layer.rgb >> 16) & 0xFF,
                     layer.shown ? "" : ", frozen");
    std::fprintf(out, "blocks: %zu\n", db.blocks.size());
    for (const auto& [number, block] : db.blocks)
        if (block) std::fprintf(out, "  %-24s %zu entities\n", Narrow(block->name).c_str(), block->entities.size());
    return 0;
}

// Entities are the fixed entity types and the class-based types whose
// class is an entity class.
bool IsEntity(const DwgFile& file, const DwgObject& o) {
    if (o.kind == kDwgEntity) return true;
    if (o.kind == kDwgNonGraphical) return false;
    if ((o.type >= 1 && o.type <= 41) || (o.type >= 43 && o.type <= 47) || o.type == 74 || o.type == 77 ||
        o.type == 78)
        return true;
    const DwgClass* cls = DwgClassForType(file, o.type);
    return cls && cls->itemClassId == 0x1F2;
}

std::string ObjectTypeName(const DwgFile& file, const DwgObject& o) {
    if (const DwgClass* cls = DwgClassForType(file, o.type)) return cls->dxfName;
    const char* name = DwgTypeName(o.type);
    return name[0] ? name : "type " + std::to_string(o.type);
}

// Entities of a block: the objects from its first to its last entity
// (R13 to R2000), or its owned objects (R2004). The walks of all blocks
// share `steps` (DwgWalkBudget): a walk stops when they are spent.
size_t BlockEntityCount(const DwgFile& file, const DwgBlockRecord& b, size_t& steps) {
    if (!b.ownedObjects.empty()) {
        size_t n = 0;
        for (const DwgHandleRef* r : b.ownedObjects) n += r->object && IsEntity(file, *r->object);
        return n;
    }
    if (!b.firstEntity || !b.firstEntity->object) return 0;
    const DwgObject* last = b.lastEntity ? b.lastEntity->object : nullptr;
    size_t n = 0;
    for (size_t i = b.firstEntity->object->index; i < file.objects.size() && steps > 0; ++i) {
        --steps;
        const DwgObject& o = *file.objects[i];
        n += IsEntity(file, o);
        if (&o == last) break;
    }
    return n;
}

template <class Record, class Control>
std::vector<const Record*> TableEntries(const DwgHandleRef* controlRef) {
    std::vector<const Record*> records;
    if (!controlRef || !controlRef->object) return records;
    const Control* control = controlRef->object->template As<Control>();
    if (!control) return records;
    for (const DwgHandleRef* e : control->entries)
        if (e->object)
            if (const Record* r = e->object->template As<Record>()) records.push_back(r);
    return records;
}

int InfoDwg(const std::string& path, const std::wstring& wide, std::FILE* out) {
    DwgFile file;
    // The decoder's own diagnostics go to standard output, like a conversion's.
    const int result = ReadDwgFileData(NativePath(wide), file);
    std::fprintf(out, "file: %s\nformat: DWG\n", path.c_str());
    if (file.release == kDwgUnknown) {
        std::fprintf(out, "release: not recognised\n");
    } else {
        std::fprintf(out, "release: %s\n", kReleaseNames[file.release]);
    }
    size_t mismatched = 0;
    for (const DwgChecksum& c : file.checksums) {
        if (c.Matches()) continue;
        ++mismatched;
        std::fprintf(out, "checksum mismatch: %s%s (stored %04x, computed %04x)\n",
                     c.section == "header" ? "" : "section ", c.section.c_str(), c.stored, c.computed);
    }
    if (file.release >= kDwgR13 && file.release <= kDwgR2000)
        std::fprintf(out, "checksums: %zu compared, %s\n", file.checksums.size(),
                     mismatched ? "not all matched" : "all matched");
    else if (file.release == kDwgR2004)
        std::fprintf(out, "checksums: none (R2004 files carry no checksums the reader compares)\n");
    if (const char* message = DwgReadMessage(file.release, result)) {
        std::fprintf(out, "%s\n", message);
        return 1;
    }

    std::map<std::string, size_t> counts, notDrawn;
    size_t undecoded = 0;
    for (const auto& o : file.objects) {
        ++counts[ObjectTypeName(file, *o)];
        undecoded += o->kind == kDwgRaw;
        // Block starts and ends, vertices and sequence ends belong to others.
        const bool part = o->type == 4 || o->type == 5 || o->type == 6 || (o->type >= 10 && o->type <= 14);
        if (!part && IsEntity(file, *o) && !DwgEntityTypeDrawn(file, o->type)) ++notDrawn[ObjectTypeName(file, *o)];
    }
    std::fprintf(out, "objects: %zu (%zu kept undecoded), %zu classes\n", file.objects.size(), undecoded,
                 file.classes.size());
    PrintCounts(out, counts);
    PrintNotDrawn(out, notDrawn);

    const auto layers = TableEntries<DwgLayer, DwgTableControl>(file.header.LayerControl());
    std::fprintf(out, "layers: %zu\n", layers.size());
    for (const DwgLayer* l : layers)
        std::fprintf(out, "  %-24s colour %u%s%s\n", l->name.c_str(), l->color.value, l->frozen ? ", frozen" : "",
                     l->locked ? ", locked" : "");
    const auto styles = TableEntries<DwgDimStyle, DwgTableControl>(file.header.DimStyleControl());
    std::fprintf(out, "dimension styles: %zu\n", styles.size());
    for (const DwgDimStyle* d : styles)
        std::fprintf(out, "  %-24s text height %g, arrow size %g\n", d->name.c_str(), d->DIMTXT, d->DIMASZ);
    const auto blocks = TableEntries<DwgBlockRecord, DwgBlockControl>(file.header.BlockControl());
    std::fprintf(out, "blocks: %zu\n", blocks.size());
    size_t walkSteps = DwgWalkBudget(file);
    for (const DwgBlockRecord* b : blocks)
        std::fprintf(out, "  %-24s %zu entities%s%s\n", b->name.c_str(), BlockEntityCount(file, *b, walkSteps),
                     b->anonymous ? ", anonymous" : "", b->isXref ? ", external reference" : "");
    return 0;
}

}  // namespace

const char* DwgTypeName(uint32_t type) {
    if (type == kDwgTypeImage) return "IMAGE";
    if (type == kDwgTypeWipeout) return "WIPEOUT";
    static const char* const kNames[] = {
        "", "TEXT", "ATTRIB", "ATTDEF", "BLOCK", "ENDBLK", "SEQEND", "INSERT", "MINSERT", "",
        "VERTEX_2D", "VERTEX_3D", "VERTEX_MESH", "VERTEX_PFACE", "VERTEX_PFACE_FACE", "POLYLINE_2D",
        "POLYLINE_3D", "ARC", "CIRCLE", "LINE", "DIMENSION_ORDINATE", "DIMENSION_LINEAR",
        "DIMENSION_ALIGNED", "DIMENSION_ANG3PT", "DIMENSION_ANG2LN", "DIMENSION_RADIUS",
        "DIMENSION_DIAMETER", "POINT", "3DFACE", "POLYLINE_PFACE", "POLYLINE_MESH", "SOLID", "TRACE",
        "SHAPE", "VIEWPORT", "ELLIPSE", "SPLINE", "REGION", "3DSOLID", "BODY", "RAY", "XLINE",
        "DICTIONARY", "OLEFRAME", "MTEXT", "LEADER", "TOLERANCE", "MLINE", "BLOCK_CONTROL",
        "BLOCK_HEADER", "LAYER_CONTROL", "LAYER", "STYLE_CONTROL", "STYLE", "", "", "LTYPE_CONTROL",
        "LTYPE", "", "", "VIEW_CONTROL", "VIEW", "UCS_CONTROL", "UCS", "VPORT_CONTROL", "VPORT",
        "APPID_CONTROL", "APPID", "DIMSTYLE_CONTROL", "DIMSTYLE", "VP_ENT_HDR_CONTROL", "VP_ENT_HDR",
        "GROUP", "MLINESTYLE", "OLE2FRAME", "", "LONG_TRANSACTION", "LWPOLYLINE", "HATCH", "XRECORD",
        "PLACEHOLDER", "", "LAYOUT"};
    return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "";
}

int RunInfo(const std::string& path, std::FILE* out) {
    std::wstring wide;
    if (!PathToWide(path, wide)) {
        std::fprintf(out, "file: %s\nthe path is not text in the system's encoding\n", path.c_str());
        return 1;
    }
    return LooksLikeDwg(path) ? InfoDwg(path, wide, out) : InfoDxf(path, wide, out);
}
