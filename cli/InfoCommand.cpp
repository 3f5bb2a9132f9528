/*
 * Gathers facts about DXF and DWG drawings and reports them as text or JSON. RunInfo takes each
 * path through GatherInfo, which inspects the input and hands it to InfoDxf or InfoDwg. Both fill
 * one InfoFacts: first what the file stores, then what the DrawingDatabase made from it holds,
 * measures and leaves out. The helpers that add layers and blocks from the database compare names
 * with the lists already there, so they must run after those lists are filled. PrintText and
 * InfoJson then work from the finished facts alone.
 */
#include "cli/InfoCommand.h"
#include "render/FontMap.h"

#include "cli/Convert.h"
#include "cli/DxfHeader.h"
#include "cli/JsonText.h"
#include "entities/ReaderText.h"
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgConvert.h"
#include "dwg/DwgEntities.h"
#include "dwg/DwgMultiLeader.h"
#include "dwg/DwgSortEntsTable.h"
#include "dwg/DwgFileReader.h"
#include "dwg/DwgReader.h"
#include "dwg/DwgTableObjects.h"
#include "dxf/DxfConvert.h"
#include "dxf/DxfEntityRecords.h"
#include "dxf/DxfFileFacts.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlock.h"
#include "entities/mmSpline.h"
#include "platform/PathText.h"
#include "plugin/InputKind.h"
#include "plugin/ReadFailure.h"
#include "plugin/ConversionDriver.h"
#include "view/ExternalReferences.h"
#include "view/Renderer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Indexed directly by the release value, so the entries must stay in the order of those values.
// Entry 0 is an empty filler; InfoDwg tests for kDwgUnknown before it looks anything up here.
const char* const kReleaseNames[] = {"", "R13 (AC1012)", "R14 (AC1014)", "R2000 (AC1015)", "R2004 (AC1018)",
                                     "R2007 (AC1021)", "R2010 (AC1024)", "R2013 (AC1027)",
                                     "R2018 (AC1032)"};

// 8-bit names of the file, shown as they are.
std::string Narrow(const std::wstring& w) {
    // Characters up to 255 become one byte each and higher ones a question mark, so two different
    // wide names can end up equal. The lists of layers and blocks are compared in this narrowed
    // form, so a name must pass through here, or through Clean, before it is looked up in them.
    std::string s;
    for (wchar_t c : w) {
        if (c == 0) break;  // a terminating zero some writers keep in the name
        s += c < 256 ? static_cast<char>(c) : '?';
    }
    return s;
}

// A name of the file up to a terminating zero.
std::string Clean(const std::string& name) { return name.substr(0, name.find('\0')); }

// Codes without a case share the name "OBJECT", so a name does not identify a single type. Callers
// that count by name have to add to an entry rather than set it.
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
    case TypeCode::Ellipse: return "ELLIPSE";
    case TypeCode::Solid: return "SOLID";
    case TypeCode::Ray: return "RAY";
    case TypeCode::Mesh: return "MESH";
    case TypeCode::Proxy: return "PROXY GRAPHICS";
    case TypeCode::Image: return "IMAGE";
    default: return "OBJECT";
    }
}

// What --info reports, gathered once and printed as text or as JSON.
struct InfoFacts {
    // The format stays empty when neither reader was started, for example for a missing file or a
    // folder. RunInfo uses that to choose its short failure report.
    std::string file, format, release;
    // Set once the drawing has been read. While it is false, failure holds the reason, and the
    // JSON form gives null for the counts and the units.
    bool read = false;
    std::string failure;               // why the drawing was not read
    std::vector<std::string> notes;    // text-only lines after the release (checksums)
    // DWG: what the checksums say.
    bool hasChecksums = false;
    std::string checksumKind;  // "sections", "objects" or "none"
    size_t checksumsCompared = 0, checksumsMismatched = 0;
    struct Mismatch {
        std::string section;
        unsigned stored = 0, computed = 0;
    };
    std::vector<Mismatch> mismatches;
    // Both are filled for DWG files. The text form shows them through totalNote and the JSON form
    // as numbers of their own.
    size_t undecoded = 0, classes = 0;
    // The label of the total line: InfoDwg changes it to "objects", because its total counts every
    // object of the file and not just the entities.
    std::string countsName = "entities";
    size_t total = 0;
    std::string totalNote;             // text after the total ("(3 kept undecoded), 9 classes")
    std::map<std::string, size_t> counts;
    // As the file holds it: the colour index (0 when it gives none) and the
    // true colour when it gives one; off apart from frozen.
    struct Layer {
        std::string name;
        // Layers made for entities whose layer the table lacks keep this 7, since
        // TakeUnlistedLayers copies just their name.
        int colour = 7;
        bool hasRgb = false;
        uint32_t rgb = 0;  // 0xRRGGBB
        bool off = false, frozen = false, locked = false;
        // Not in the file's layer table: made for the entities on it.
        bool unlisted = false;
    };
    std::vector<Layer> layers;
    struct DimStyle {
        std::string name;
        double textHeight = 0, arrowSize = 0;
    };
    bool hasDimStyles = false;
    std::vector<DimStyle> dimStyles;
    struct Block {
        std::string name;
        size_t entities = 0;
        bool anonymous = false, xref = false;
    };
    std::vector<Block> blocks;
    // The external references and what became of each: the stored path, the
    // file read or found, how deep it is nested.
    struct Reference {
        std::string name, path, file, state;
        bool overlay = false, loaded = false;
        int32_t depth = 0;
    };
    std::vector<Reference> references;
    // The text styles, with the face each one gets.
    struct Style {
        std::string name, file, bigFont, family, face;
        bool bold = false, italic = false;
    };
    std::vector<Style> styles;
    // Borrowed from the caller of RunInfo and copied into the database before the drawing is read;
    // null leaves the database's own choices in place.
    const FontChoices* fonts = nullptr;  // what the user chose, when anything
    bool fromMemory = false;             // the file is a private copy of bytes given
    struct LayoutFact {
        std::string name;
        int32_t tabOrder = 0;
        bool model = false;
        bool hasPaper = false;
        double paperWidth = 0, paperHeight = 0;  // millimetres, as plotted (turned)
        size_t entities = 0;
        int32_t viewports = 0, tiltedViewports = 0;
    };
    std::vector<LayoutFact> layouts;
    bool hasExtents = false;
    Extents extents{0, 0, 0, 0};
    // InfoDxf replaces this with the unit the header gives. InfoDwg does not set it, so a DWG file
    // is reported with "unknown".
    std::string units = "unknown";
    std::map<std::string, size_t> notDrawn;
    // What the conversion changed from what the file stored, counted.
    std::map<std::string, size_t> adjusted;
    // The entities the work budget stopped short, by kind.
    std::map<std::string, size_t> drawnInPart;
    // DWG: what the conversion draws, counted by kind as for a DXF file, so
    // that the two forms of one drawing compare line by line.
    bool hasDrawn = false;
    size_t drawnTotal = 0;
    std::map<std::string, size_t> drawn;
};

// Each text style and the face it gets (opened as its texts would open it).
void ListTextStyles(DrawingDatabase& db, InfoFacts& f) {
    // Keys and names are copied out and sorted so that the report lists the styles by key,
    // whatever order the database's container has.
    std::vector<std::pair<std::string, std::string>> names;  // key, name
    for (const auto& [key, style] : db.textStyles) names.push_back({key, style.name});
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        const TextStyle& style = db.textStyles.at(n.first);
        InfoFacts::Style s;
        s.name = n.second;
        s.file = style.font.file;
        s.bigFont = style.font.bigFont;
        s.family = style.font.family;
        s.bold = style.font.bold;
        s.italic = style.font.italic;
        // The face is looked up by the style's name, not by its key. This asks the database for
        // the face itself, so the report names what the drawing's texts would be drawn with and
        // not just the font the style asks for.
        s.face = db.faces.Describe(db.StyleFace(n.second), db.glyphs);
        f.styles.push_back(s);
    }
}

// Adds the drawing's entities by the names of their types: counted by type
// first, so that a million entities make a few lookups by name.
void CountByTypeName(const std::vector<EntityPtr>& entities, std::map<std::string, size_t>& counts) {
    std::map<uint32_t, size_t> byType;
    for (const EntityPtr& e : entities) ++byType[e->type];
    // Several types can share a name, hence the addition: 3 entities of one unnamed type and 4 of
    // another give "OBJECT" a count of 7.
    for (const auto& [type, n] : byType) counts[EntityTypeName(type)] += n;
}

void PrintCounts(std::FILE* out, const std::map<std::string, size_t>& counts) {
    for (const auto& [name, count] : counts) std::fprintf(out, "  %-24s %zu\n", name.c_str(), count);
}

// The extents of what the drawing draws (entities shown, measured as the
// renderer measures them), without the image's margin.
void MeasureExtents(DrawingDatabase& db, InfoFacts& f) {
    // The measuring pass has to come first, because the list of entities cut short is read right
    // after it. That list holds positions in db.entities, so the entities must not be reordered in
    // between.
    MeasureDrawing(db);
    for (size_t i : db.cutShort) ++f.drawnInPart[EntityTypeName(db.entities[i]->type)];
    // A spline whose knots and order no curve fits is drawn as its control
    // polygon at most: the curve itself is not drawn.
    for (const EntityPtr& e : db.entities)
        if (e && e->type == TypeCode::Spline) {
            const auto& spline = static_cast<const mmSpline&>(*e);
            // A draw order of 0 marks a spline that has control points but no usable curve.
            // Splines without control points are not counted here.
            if (!spline.controls.empty() && spline.DrawOrder() == 0) ++f.notDrawn["SPLINE (cannot be evaluated)"];
        }
    // Starts as an inverted, empty box, so the first entity grown into it sets all four sides.
    // Starting from zeros would pull the origin into the extents of a drawing that lies far from
    // it.
    Extents u{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    bool any = false;
    for (const EntityPtr& e : db.entities) {
        // Hidden entities and viewports do not count towards the extents, and an entity whose own
        // box holds nothing is passed over below.
        if (!e || !e->visible || e->type == TypeCode::Viewport) continue;
        const Extents x = e->GetExtents(0, 0);
        if (!HoldsSomething(x)) continue;
        Grow(u, x);
        any = true;
    }
    // When nothing was measured the empty box is not copied; f.extents keeps its zeros and the
    // flag tells the printers to write "none" or null.
    f.hasExtents = any;
    if (any) f.extents = u;
}

// The entities the conversion refused join those not drawn; what it
// adjusted is listed apart.
void TakeConversionNotes(const DrawingDatabase& db, InfoFacts& f) {
    // Added to what is there, because the readers' own lists have already put kinds into notDrawn
    // by now. A kind known to both ends up with the sum.
    for (const auto& [kind, count] : db.notes.NotDrawnCounts()) f.notDrawn[kind] += count;
    for (const auto& [text, count] : db.notes.NoteCounts()) f.adjusted[text] += count;
}

std::string Utf8Of(const std::wstring& w) {
    // Keeps characters above 255, which Narrow would turn into question marks. It is used for
    // paths, where a lost character would make the reported file impossible to find.
    return CodePointsToUtf8(std::u32string(w.begin(), w.end()));
}

// The layers the drawing's table lacks, made for the entities on them (with
// the default properties), that the list of the file's table lacks.
void TakeUnlistedLayers(const DrawingDatabase& db, InfoFacts& f) {
    // The names already listed seed the set, and each insertion below also records the new name,
    // so two database layers that narrow to the same text are added once.
    std::set<std::string> layers;
    for (const InfoFacts::Layer& l : f.layers) layers.insert(l.name);
    for (const auto& [number, layer] : db.layers) {
        // A listed layer comes from a layer table and is not made up for the entities; the lists
        // of table layers and TakeExternalReferences deal with those.
        if (layer.listed) continue;
        InfoFacts::Layer l;
        l.name = Narrow(layer.name);
        l.unlisted = true;
        if (layers.insert(l.name).second) f.layers.push_back(l);
    }
}

// The external references, and the layers and blocks their drawings brought
// that the lists of the file's own tables lack ("XREF|name"); a reference's
// block counts the entities its drawing gave it.
void TakeExternalReferences(const DrawingDatabase& db, InfoFacts& f) {
    // Holds the block names of the references, used further down to tell which blocks stand for an
    // external drawing.
    std::set<std::string> references;
    for (const ExternalReference& x : db.externalReferences) {
        InfoFacts::Reference r;
        r.name = Narrow(x.blockName);
        r.path = Utf8Of(x.storedPath);
        r.file = Utf8Of(x.foundPath);
        r.state = ExternalReferenceStateText(x.state);
        r.overlay = x.overlay;
        r.loaded = x.state == ExternalReference::State::Loaded;
        r.depth = x.depth;
        references.insert(r.name);
        f.references.push_back(std::move(r));
    }
    // Without references no other drawing can have added anything, so the lists stay as the file's
    // own tables gave them.
    if (references.empty()) return;
    std::set<std::string> layers;
    for (const InfoFacts::Layer& l : f.layers) layers.insert(l.name);
    for (const auto& [number, layer] : db.layers) {
        const std::string name = Narrow(layer.name);
        // A name already listed keeps its first entry, so the values stored in the file's own
        // table win over those of the database.
        if (!layers.insert(name).second) continue;
        InfoFacts::Layer l;
        l.name = name;
        // The database marks an off layer by a negative colour index: -3 gives colour 3 and off. A
        // layer that is not shown counts as frozen only when it is not off, so here the two states
        // exclude each other.
        l.colour = layer.colorIndex < 0 ? -layer.colorIndex : layer.colorIndex;
        l.off = layer.colorIndex < 0;
        l.frozen = !layer.shown && !l.off;
        l.locked = !layer.unlocked;
        f.layers.push_back(l);
    }
    // Block sizes by narrowed name, read after the references were resolved. Of two blocks with
    // the same narrowed name the first one's count is kept, since emplace does not overwrite.
    std::map<std::string, size_t> blocks;
    for (const auto& [number, block] : db.blocks)
        if (block) blocks.emplace(Narrow(block->name), block->entities.size());
    std::set<std::string> listed;
    // Blocks the file lists itself are corrected in place: one that stands for a reference is
    // marked and takes the database's count, because the file's own block record does not hold the
    // entities of the other drawing.
    for (InfoFacts::Block& b : f.blocks) {
        listed.insert(b.name);
        if (!references.count(b.name)) continue;
        b.xref = true;
        const auto found = blocks.find(b.name);
        if (found != blocks.end()) b.entities = found->second;
    }
    // What is left came into the database without being in the list. The name of a referenced
    // drawing's block has the reference in front, so an anonymous block such as "*D5" arrives as
    // "PLAN|*D5" and is recognised by the "|*" inside the name.
    for (const auto& [name, count] : blocks)
        if (!listed.count(name)) f.blocks.push_back({name, count, name.find("|*") != std::string::npos,
                                                     references.count(name) != 0});
}

// The layouts of a drawing read: name, tab order, paper, entities and
// viewports (those that look along anything but the z axis are drawn as
// their plan).
void GatherLayouts(const DrawingDatabase& db, InfoFacts& f) {
    for (const Layout& l : db.layouts) {
        InfoFacts::LayoutFact x;
        x.name = CodePointsToUtf8(std::u32string(l.name.begin(), l.name.end()));
        x.tabOrder = l.tabOrder;
        x.model = l.model;
        // Both sides must be above zero; otherwise the text form says "no paper size" and the JSON
        // form gives null. Model space has no paper whatever its record says.
        x.hasPaper = !l.model && l.paperWidth > 0 && l.paperHeight > 0;
        // An odd rotation swaps the sides: paper stored as 420 by 297 with rotation 1 is reported
        // as 297 by 420, with rotation 2 as 420 by 297.
        const bool turned = (l.rotation & 1) != 0;
        x.paperWidth = turned ? l.paperHeight : l.paperWidth;
        x.paperHeight = turned ? l.paperWidth : l.paperHeight;
        // Model space entities are held by the drawing itself, those of a paper layout by the
        // layout.
        x.entities = l.model ? db.entities.size() : l.entities.size();
        x.viewports = l.viewports;
        x.tiltedViewports = l.tiltedViewports;
        f.layouts.push_back(x);
    }
}

// The LAYER records as the file holds them.
void StoredLayers(const DxfFileFacts& facts, std::vector<InfoFacts::Layer>& layers) {
    // Works on the raw records, so a layer can be both off and frozen here: colour -5 with flags 1
    // gives colour 5, off and frozen. The layers kept in the database cannot show both states at
    // once.
    for (const DxfStoredLayer& stored : facts.layers) {
        InfoFacts::Layer layer;
        layer.name = Clean(stored.name);
        layer.off = stored.colorIndex < 0;
        layer.colour = stored.colorIndex < 0 ? -stored.colorIndex : stored.colorIndex;
        layer.frozen = (stored.flags & 1) != 0;
        layer.locked = (stored.flags & 4) != 0;
        layer.hasRgb = stored.hasTrueColor;
        // Only the low 24 bits are the colour, and they count only when hasRgb is set.
        layer.rgb = stored.trueColor & 0xFFFFFF;
        layers.push_back(layer);
    }
}

void InfoDxf(const std::wstring& wide, InfoFacts& f) {
    f.format = "DXF";
    DrawingDatabase db;
    // The user's fonts go in before the file is read, so that whatever the reading and measuring
    // open already follows them.
    if (f.fonts) db.fonts = *f.fonts;
    db.ResetDrawing(false, false);
    db.fromMemory = f.fromMemory;
    // One pass through the file gives the drawing and what the file stores beyond it.
    DxfFileFacts stored;
    // Nothing else has been gathered at this point, so a failed read leaves just the format and
    // the reason in the facts.
    if (!ReadDxfFile(db, wide, &stored)) {
        f.failure = "the file could not be read as DXF";
        return;
    }
    // Has to come before anything is counted or measured: the blocks of the references get their
    // entities here, and the extents and block sizes below include them.
    ResolveExternalReferences(db, wide);
    f.read = true;
    f.release = stored.release.empty() ? "unknown (no $ACADVER)" : stored.release;
    f.units = stored.insUnits < 0 ? "unitless" : UnitsName(stored.insUnits);
    CountByTypeName(db.entities, f.counts);
    f.total = db.entities.size();
    StoredLayers(stored, f.layers);
    if (f.layers.empty()) {
        // The records the reader kept (a binary file, or one without a table).
        for (const auto& [number, layer] : db.layers) {
            InfoFacts::Layer l;
            l.name = Narrow(layer.name);
            l.colour = layer.colorIndex < 0 ? -layer.colorIndex : layer.colorIndex;
            l.off = layer.colorIndex < 0;
            l.frozen = !layer.shown && !l.off;
            l.locked = !layer.unlocked;
            l.unlisted = !layer.listed;
            f.layers.push_back(l);
        }
    }
    // External blocks are not marked yet; TakeExternalReferences, at the end, sets the mark on
    // those that stand for a reference.
    for (const auto& [number, block] : db.blocks)
        if (block) f.blocks.push_back({Narrow(block->name), block->entities.size(), false, false});
    f.hasDimStyles = true;
    for (const auto& [number, d] : db.dimStyles) f.dimStyles.push_back({Narrow(d.name), d.textHeight, d.arrowSize});
    MeasureExtents(db, f);
    ListTextStyles(db, f);
    GatherLayouts(db, f);
    for (const auto& [kind, count] : stored.kindsNotDrawn) f.notDrawn[kind] += count;
    TakeConversionNotes(db, f);
    // These two calls must come last and in this order. The first marks layers missing from the
    // table as unlisted; if the second ran first, it would add the same layers without that mark,
    // and the first would then find them already listed.
    TakeUnlistedLayers(db, f);
    TakeExternalReferences(db, f);
}

// Entities are the fixed entity types and the class-based types whose
// class is an entity class.
bool IsEntity(const DwgFile& file, const DwgObject& o) {
    // The decoder's own verdict comes first. Only objects without one are judged by type number:
    // 42, the dictionary, is the gap in the first range, and 74, 77 and 78 are OLE2FRAME,
    // LWPOLYLINE and HATCH. Any other number needs a class from the file, and without one the
    // object is no entity.
    if (o.kind == kDwgEntity) return true;
    if (o.kind == kDwgNonGraphical) return false;
    if ((o.type >= 1 && o.type <= 41) || (o.type >= 43 && o.type <= 47) || o.type == 74 || o.type == 77 ||
        o.type == 78)
        return true;
    const DwgClass* cls = DwgClassForType(file, o.type);
    return cls && cls->itemClassId == 0x1F2;
}

std::string ObjectTypeName(const DwgFile& file, const DwgObject& o) {
    // A name from the file's class list wins over the fixed table. Numbers the table leaves blank
    // still get a distinct label: type 9 without a class is counted as "type 9".
    if (const DwgClass* cls = DwgClassForType(file, o.type)) return cls->dxfName;
    const char* name = DwgTypeName(o.type);
    return name[0] ? name : "type " + std::to_string(o.type);
}

// Entities of a block: the objects from its first to its last entity
// (R13 to R2000), or its owned objects (R2004). The walks of all blocks
// share `steps` (DwgWalkBudget): a walk stops when they are spent.
size_t BlockEntityCount(const DwgFile& file, const DwgBlockRecord& b, size_t& steps) {
    // The owned list is complete by itself, so this branch needs no walk and spends no steps.
    // References that lead to no object are not counted.
    if (!b.ownedObjects.empty()) {
        size_t n = 0;
        for (const DwgHandleRef* r : b.ownedObjects) n += r->object && IsEntity(file, *r->object);
        return n;
    }
    if (!b.firstEntity || !b.firstEntity->object) return 0;
    // With no last entity the walk runs on to the end of the objects or of the steps. Many such
    // blocks would each cross the whole file, which is why they share one budget.
    const DwgObject* last = b.lastEntity ? b.lastEntity->object : nullptr;
    size_t n = 0;
    // Relies on an object's index being its position in file.objects. Once the steps are spent, a
    // count stops where it is, and the blocks after it that need a walk get 0.
    for (size_t i = b.firstEntity->object->index; i < file.objects.size() && steps > 0; ++i) {
        --steps;
        const DwgObject& o = *file.objects[i];
        n += IsEntity(file, o);
        // Tested after the count, so the last entity itself is included. A block whose first and
        // last entity are the same object counts 1.
        if (&o == last) break;
    }
    return n;
}

// Follows a table's control object to its records. A missing control object, or one of another
// type, gives an empty list, and entries that lead nowhere or to another kind of record are left
// out. The pointers lead into the decoded file's objects, so they must not be used after the
// DwgFile is gone.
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

void InfoDwg(const std::string& path, const std::wstring& wide, InfoFacts& f) {
    f.format = "DWG";
    DwgFile file;
    // The decoder's own diagnostics go to standard output, like a conversion's.
    const int result = ReadDwgFileData(NativePath(wide), file);
    // Release and checksums are stored before the result of the read is looked at, so a DWG file
    // that fails still reports them.
    f.release = file.release == kDwgUnknown ? "not recognised" : kReleaseNames[file.release];
    size_t mismatched = 0;
    for (const DwgChecksum& c : file.checksums) {
        if (c.Matches()) continue;
        ++mismatched;
        f.mismatches.push_back({c.section, unsigned(c.stored), unsigned(c.computed)});
        char line[160];
        // Formatted into a fixed buffer: snprintf cuts a very long section name short instead of
        // writing past the end.
        std::snprintf(line, sizeof line, "checksum mismatch: %s%s (stored %04x, computed %04x)",
                      c.section == "header" ? "" : "section ", c.section.c_str(), c.stored, c.computed);
        f.notes.push_back(line);
    }
    // True for each known release, R2004 included, so that release gives a JSON object of kind
    // "none" with zero counts. Only an unknown release gives null.
    f.hasChecksums = file.release != kDwgUnknown;
    if (file.release >= kDwgR13 && file.release <= kDwgR2000) {
        f.checksumKind = "sections";
        f.checksumsCompared = file.checksums.size();
        f.checksumsMismatched = mismatched;
    } else if (file.release >= kDwgR2007) {
        f.checksumKind = "objects";
        f.checksumsCompared = file.objectCrcsCompared;
        f.checksumsMismatched = file.objectCrcMismatches;
    } else {
        f.checksumKind = "none";
    }
    if (file.release >= kDwgR13 && file.release <= kDwgR2000)
        f.notes.push_back("checksums: " + std::to_string(file.checksums.size()) + " compared, " +
                          (mismatched ? "not all matched" : "all matched"));
    else if (file.release == kDwgR2004)
        f.notes.push_back("checksums: none (R2004 files carry no checksums the reader compares)");
    else if (file.release >= kDwgR2007)
        f.notes.push_back("checksums: " + std::to_string(file.objectCrcsCompared) + " object CRCs compared, " +
                          std::to_string(file.objectCrcMismatches) + " mismatched (dropped)");
    // A message for this release and result means the drawing is not usable. Returning here leaves
    // read false, with the checksum notes already in place for PrintText.
    if (DwgReadMessage(file.release, result)) {
        f.failure = ReaderFailure(InspectInput(path), file.damage).Text();
        return;
    }
    f.read = true;

    f.countsName = "objects";
    size_t undecoded = 0;
    for (const auto& o : file.objects) {
        ++f.counts[ObjectTypeName(file, *o)];
        // Adds 1 for an object the decoder kept as raw data; such objects are still counted under
        // their type name above.
        undecoded += o->kind == kDwgRaw;
        // Block starts and ends, vertices and sequence ends belong to others.
        const bool part = o->type == 4 || o->type == 5 || o->type == 6 || (o->type >= 10 && o->type <= 14);
        // Class names come from the file, so their number has no natural limit. Once 1000 names
        // are held, this loop adds nothing more to the map.
        if (!part && IsEntity(file, *o) && !DwgEntityTypeDrawn(file, o->type) && f.notDrawn.size() < 1000)
            ++f.notDrawn[ObjectTypeName(file, *o)];
    }
    f.total = file.objects.size();
    f.undecoded = undecoded;
    f.classes = file.classes.size();
    f.totalNote = " (" + std::to_string(undecoded) + " kept undecoded), " + std::to_string(file.classes.size()) + " classes";

    for (const DwgLayer* l : TableEntries<DwgLayer, DwgTableControl>(file.header.LayerControl())) {
        InfoFacts::Layer layer;
        layer.name = Clean(l->name);
        // Before R2004 an off layer has a negative index; from R2004 on the
        // colour word says index or true colour, and off is flag 2.
        if (file.release < kDwgR2004) {
            // The low 16 bits are read as a signed number: 0xFFFD becomes -3, which gives colour 3
            // and off. The off flag is consulted only above R14, which within this branch means
            // R2000.
            const int16_t index = int16_t(l->color.value & 0xFFFF);
            layer.colour = index < 0 ? -index : index;
            layer.off = index < 0 || (file.release > kDwgR14 && (l->flags & 2) != 0);
        } else {
            // A colour stored as a true colour has no index, hence the 0, and its RGB value is
            // taken below. In the other cases the index is the low byte of the colour word.
            layer.colour = l->color.trueRgb >= 0 && l->color.method == 0xC2 ? 0 : int(l->color.value & 0xFF);
            layer.off = (l->flags & 2) != 0;
        }
        if (l->color.trueRgb >= 0) {
            layer.hasRgb = true;
            layer.rgb = uint32_t(l->color.trueRgb) & 0xFFFFFF;
        }
        // Up to R14 frozen is a field of its own; later releases keep it as bit 1 of the flags.
        layer.frozen = file.release <= kDwgR14 ? l->frozen != 0 : (l->flags & 1) != 0;
        layer.locked = l->locked != 0;
        f.layers.push_back(layer);
    }
    f.hasDimStyles = true;
    for (const DwgDimStyle* d : TableEntries<DwgDimStyle, DwgTableControl>(file.header.DimStyleControl()))
        f.dimStyles.push_back({Clean(d->name), d->DIMTXT, d->DIMASZ});
    // One budget for all blocks of the file, passed by reference so that each walk takes from what
    // the earlier ones left.
    size_t walkSteps = DwgWalkBudget(file);
    for (const DwgBlockRecord* b : TableEntries<DwgBlockRecord, DwgBlockControl>(file.header.BlockControl()))
        f.blocks.push_back({Clean(b->name), BlockEntityCount(file, *b, walkSteps), b->anonymous != 0, b->isXref != 0});

    // The extents and the entities drawn come from the drawing a conversion
    // makes of the file just decoded.
    DrawingDatabase db;
    if (f.fonts) db.fonts = *f.fonts;
    db.ResetDrawing(true, false);
    db.fromMemory = f.fromMemory;
    ConvertDwgDrawing(file, db);
    // The block list above was counted from the DWG objects, before any reference was resolved;
    // TakeExternalReferences later puts in the counts of the reference blocks.
    ResolveExternalReferences(db, wide);
    MeasureExtents(db, f);
    ListTextStyles(db, f);
    TakeConversionNotes(db, f);
    GatherLayouts(db, f);
    // Makes the printers show the drawn entities beside the raw objects. The two totals can
    // differ, since objects also include tables, dictionaries and the parts of other entities.
    f.hasDrawn = true;
    f.drawnTotal = db.entities.size();
    CountByTypeName(db.entities, f.drawn);
    // Kept in the same order as in InfoDxf, so that layers missing from the table get their mark
    // before the layers of the references are added.
    TakeUnlistedLayers(db, f);
    TakeExternalReferences(db, f);
}

void PrintText(const InfoFacts& f, std::FILE* out) {
    std::fprintf(out, "file: %s\n", f.file.c_str());
    if (!f.format.empty()) std::fprintf(out, "format: %s\n", f.format.c_str());
    // A DXF file that could not be read has no release or notes to show, so the report ends here.
    // An unread DWG file goes on to print both before its reason.
    if (f.format == "DXF" && !f.read) {
        std::fprintf(out, "%s\n", f.failure.c_str());
        return;
    }
    if (!f.release.empty()) std::fprintf(out, "release: %s\n", f.release.c_str());
    for (const std::string& n : f.notes) std::fprintf(out, "%s\n", n.c_str());
    if (!f.read) {
        std::fprintf(out, "%s\n", f.failure.c_str());
        return;
    }
    if (f.hasExtents)
        std::fprintf(out, "extents: %g,%g to %g,%g\n", f.extents.minX, f.extents.minY, f.extents.maxX, f.extents.maxY);
    else
        std::fprintf(out, "extents: none (nothing to draw)\n");
    std::fprintf(out, "units: %s\n", f.units.c_str());
    // The line ends after the colon when there are kinds to list, and PrintCounts puts them on the
    // lines that follow; an empty map prints nothing there.
    std::fprintf(out, "not drawn: %s\n", f.notDrawn.empty() ? "nothing" : "");
    PrintCounts(out, f.notDrawn);
    if (!f.adjusted.empty()) {
        std::fprintf(out, "adjusted:\n");
        PrintCounts(out, f.adjusted);
    }
    std::fprintf(out, "drawn in part: %s\n", f.drawnInPart.empty() ? "nothing" : "");
    PrintCounts(out, f.drawnInPart);
    std::fprintf(out, "%s: %zu%s\n", f.countsName.c_str(), f.total, f.totalNote.c_str());
    PrintCounts(out, f.counts);
    if (f.hasDrawn) {
        std::fprintf(out, "entities: %zu\n", f.drawnTotal);
        PrintCounts(out, f.drawn);
    }
    std::fprintf(out, "layers: %zu\n", f.layers.size());
    for (const InfoFacts::Layer& l : f.layers) {
        // Each state brings its own leading comma, so the result can follow the colour directly:
        // an off and locked layer gives "colour 3, off, locked".
        std::string states = l.off ? ", off" : "";
        if (l.frozen) states += ", frozen";
        if (l.locked) states += ", locked";
        if (l.unlisted) states += ", not in the layer table";
        if (l.hasRgb)
            std::fprintf(out, "  %-24s colour %d, RGB %u,%u,%u%s\n", l.name.c_str(), l.colour, (l.rgb >> 16) & 0xFF,
                         (l.rgb >> 8) & 0xFF, l.rgb & 0xFF, states.c_str());
        else
            std::fprintf(out, "  %-24s colour %d%s\n", l.name.c_str(), l.colour, states.c_str());
    }
    if (f.hasDimStyles) {
        std::fprintf(out, "dimension styles: %zu\n", f.dimStyles.size());
        for (const InfoFacts::DimStyle& d : f.dimStyles)
            std::fprintf(out, "  %-24s text height %g, arrow size %g\n", d.name.c_str(), d.textHeight, d.arrowSize);
    }
    std::fprintf(out, "text styles: %zu\n", f.styles.size());
    for (const InfoFacts::Style& s : f.styles) {
        // Joins whichever parts the style has: a file "txt.shx" with a big font "big.shx" gives
        // "txt.shx, big font big.shx", and a family alone gives its name with bold or italic after
        // it. With no part at all the line says "no font".
        std::string font = s.file.empty() ? std::string() : s.file;
        if (!s.family.empty()) font += (font.empty() ? "" : ", ") + s.family + (s.bold ? " bold" : "") + (s.italic ? " italic" : "");
        if (!s.bigFont.empty()) font += (font.empty() ? "" : ", ") + std::string("big font ") + s.bigFont;
        std::fprintf(out, "  %-24s %s: %s\n", s.name.c_str(), font.empty() ? "no font" : font.c_str(), s.face.c_str());
    }
    std::fprintf(out, "layouts: %zu\n", f.layouts.size());
    for (const InfoFacts::LayoutFact& l : f.layouts) {
        // The model layout keeps its wording, because GatherLayouts does not give it a paper size.
        std::string paper = l.model ? "model space" : "no paper size";
        if (l.hasPaper) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "paper %gx%g mm", l.paperWidth, l.paperHeight);
            paper = buf;
        }
        std::fprintf(out, "  %-24s tab %d, %s, %zu entities, %d viewports", l.name.c_str(), int(l.tabOrder),
                     paper.c_str(), l.entities, int(l.viewports));
        if (l.tiltedViewports)
            std::fprintf(out, " (%d not looking along z: drawn as their plan)", int(l.tiltedViewports));
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "blocks: %zu\n", f.blocks.size());
    for (const InfoFacts::Block& b : f.blocks)
        std::fprintf(out, "  %-24s %zu entities%s%s\n", b.name.c_str(), b.entities, b.anonymous ? ", anonymous" : "",
                     b.xref ? ", external reference" : "");
    if (!f.references.empty()) {
        std::fprintf(out, "external references: %zu\n", f.references.size());
        for (const InfoFacts::Reference& r : f.references) {
            std::string place = "\"" + r.path + "\"";
            // A file that was found but not loaded is worded differently from one that was read;
            // the state text at the end of the line says why. Without a file, just the stored path
            // is shown.
            if (!r.file.empty()) place += r.loaded ? " read from " + r.file : " found as " + r.file;
            std::fprintf(out, "  %-24s %s%s: %s\n", r.name.c_str(), r.overlay ? "overlay " : "", place.c_str(),
                         r.state.c_str());
        }
    }
}

std::string JsonCounts(const std::map<std::string, size_t>& counts, const char* indent) {
    // The indent is that of the line holding the key: entries go two spaces deeper and the closing
    // brace lines up with the key. An empty map gives "{}" on one line.
    std::string j = "{";
    const char* sep = "";
    for (const auto& [name, count] : counts) {
        j += sep + std::string("\n") + indent + "  " + JsonString(name) + ": " + std::to_string(count);
        sep = ",";
    }
    return j + (counts.empty() ? "}" : std::string("\n") + indent + "}");
}

std::string JsonBool(bool b) { return b ? "true" : "false"; }
// The value is built before the call even when null is returned, so the expression passed in must
// be valid without the fact being there.
std::string JsonOr(bool has, const std::string& value) { return has ? value : "null"; }

// The one schema of both formats: every key is there for every file, null
// where the format or the failure has no value for it.
std::string InfoJson(const InfoFacts& f) {
    // For a DWG file the entities and counts keys take what is drawn, and the object keys take the
    // raw totals; for DXF the single count serves the first two and the object keys are null.
    // Scripts can so compare the same keys for both formats.
    const bool dwg = f.format == "DWG";
    std::string j = "{\n  \"file\": " + JsonString(f.file);
    j += ",\n  \"format\": " + JsonOr(!f.format.empty(), JsonString(f.format));
    j += ",\n  \"read\": " + JsonBool(f.read);
    // Null after a successful read; otherwise the reason.
    j += ",\n  \"error\": " + JsonOr(!f.read, JsonString(f.failure));
    j += ",\n  \"release\": " + JsonOr(!f.release.empty(), JsonString(f.release));
    std::string checksums = "null";
    if (f.hasChecksums) {
        checksums = "{\"kind\": " + JsonString(f.checksumKind) + ", \"compared\": " + std::to_string(f.checksumsCompared) +
                    ", \"mismatched\": " + std::to_string(f.checksumsMismatched) + ", \"mismatches\": [";
        const char* sep = "";
        for (const InfoFacts::Mismatch& m : f.mismatches) {
            checksums += sep + std::string("{\"section\": ") + JsonString(m.section) +
                         ", \"stored\": " + std::to_string(m.stored) + ", \"computed\": " + std::to_string(m.computed) + "}";
            sep = ", ";
        }
        checksums += "]}";
    }
    j += ",\n  \"checksums\": " + checksums;
    const bool read = f.read;
    const size_t entities = dwg ? f.drawnTotal : f.total;
    j += ",\n  \"entities\": " + JsonOr(read, std::to_string(entities));
    j += ",\n  \"counts\": " + JsonOr(read, JsonCounts(dwg ? f.drawn : f.counts, "  "));
    j += ",\n  \"objects\": " + JsonOr(read && dwg, std::to_string(f.total));
    j += ",\n  \"objects_by_type\": " + JsonOr(read && dwg, JsonCounts(f.counts, "  "));
    j += ",\n  \"objects_undecoded\": " + JsonOr(read && dwg, std::to_string(f.undecoded));
    j += ",\n  \"classes\": " + JsonOr(read && dwg, std::to_string(f.classes));
    // The lists are not tied to the read flag: for a file that was not read they come out as empty
    // arrays and not as null, because gathering stopped before they were filled.
    j += ",\n  \"layers\": [";
    const char* sep = "";
    for (const InfoFacts::Layer& l : f.layers) {
        char rgb[16];
        // The quotes are part of the text, so the value goes in as it is: 0xFF8000 becomes
        // "#ff8000" in quotes, 9 characters and a terminating zero in a buffer of 16.
        std::snprintf(rgb, sizeof rgb, "\"#%06x\"", l.rgb & 0xFFFFFF);
        j += sep + std::string("\n    {\"name\": ") + JsonString(l.name) + ", \"colour\": " + std::to_string(l.colour) +
             ", \"rgb\": " + JsonOr(l.hasRgb, rgb) + ", \"off\": " + JsonBool(l.off) + ", \"frozen\": " +
             JsonBool(l.frozen) + ", \"locked\": " + JsonBool(l.locked) + ", \"in_table\": " + JsonBool(!l.unlisted) +
             "}";
        sep = ",";
    }
    j += f.layers.empty() ? "]" : "\n  ]";
    j += ",\n  \"blocks\": [";
    sep = "";
    for (const InfoFacts::Block& b : f.blocks) {
        j += sep + std::string("\n    {\"name\": ") + JsonString(b.name) + ", \"entities\": " + std::to_string(b.entities) +
             ", \"anonymous\": " + JsonBool(b.anonymous) + ", \"external\": " + JsonBool(b.xref) + "}";
        sep = ",";
    }
    j += f.blocks.empty() ? "]" : "\n  ]";
    j += ",\n  \"external_references\": [";
    sep = "";
    for (const InfoFacts::Reference& r : f.references) {
        j += sep + std::string("\n    {\"name\": ") + JsonString(r.name) + ", \"path\": " + JsonString(r.path) +
             ", \"file\": " + JsonOr(!r.file.empty(), JsonString(r.file)) + ", \"overlay\": " + JsonBool(r.overlay) +
             ", \"depth\": " + std::to_string(r.depth) + ", \"loaded\": " + JsonBool(r.loaded) +
             ", \"state\": " + JsonString(r.state) + "}";
        sep = ",";
    }
    j += f.references.empty() ? "]" : "\n  ]";
    j += ",\n  \"text_styles\": [";
    sep = "";
    for (const InfoFacts::Style& st : f.styles) {
        j += sep + std::string("\n    {\"name\": ") + JsonString(st.name) + ", \"font\": " + JsonString(st.file) +
             ", \"big_font\": " + JsonString(st.bigFont) + ", \"family\": " + JsonString(st.family) +
             ", \"bold\": " + JsonBool(st.bold) + ", \"italic\": " + JsonBool(st.italic) + ", \"face\": " +
             JsonString(st.face) + "}";
        sep = ",";
    }
    j += f.styles.empty() ? "]" : "\n  ]";
    j += ",\n  \"layouts\": [";
    sep = "";
    for (const InfoFacts::LayoutFact& l : f.layouts) {
        j += sep + std::string("\n    {\"name\": ") + JsonString(l.name) + ", \"tab_order\": " +
             std::to_string(l.tabOrder) + ", \"model\": " + JsonBool(l.model) + ", \"paper\": " +
             (l.hasPaper ? "{\"width\": " + JsonNumber(l.paperWidth) + ", \"height\": " + JsonNumber(l.paperHeight) +
                               ", \"units\": \"mm\"}"
                         : std::string("null")) +
             ", \"entities\": " + std::to_string(l.entities) + ", \"viewports\": " + std::to_string(l.viewports) +
             ", \"viewports_not_plan\": " + std::to_string(l.tiltedViewports) + "}";
        sep = ",";
    }
    j += f.layouts.empty() ? "]" : "\n  ]";
    j += ",\n  \"dimension_styles\": [";
    sep = "";
    for (const InfoFacts::DimStyle& d : f.dimStyles) {
        j += sep + std::string("\n    {\"name\": ") + JsonString(d.name) + ", \"text_height\": " +
             JsonNumber(d.textHeight) + ", \"arrow_size\": " + JsonNumber(d.arrowSize) + "}";
        sep = ",";
    }
    j += f.dimStyles.empty() ? "]" : "\n  ]";
    // Null covers both a file that was not read and a drawing that was read but has nothing to
    // measure; the read key tells them apart.
    if (f.hasExtents)
        j += ",\n  \"extents\": {\"min\": [" + JsonNumber(f.extents.minX) + ", " + JsonNumber(f.extents.minY) +
             "], \"max\": [" + JsonNumber(f.extents.maxX) + ", " + JsonNumber(f.extents.maxY) + "]}";
    else
        j += ",\n  \"extents\": null";
    j += ",\n  \"units\": " + JsonOr(read, JsonString(f.units));
    j += ",\n  \"not_drawn\": " + JsonOr(read, JsonCounts(f.notDrawn, "  "));
    j += ",\n  \"adjusted\": " + JsonOr(read, JsonCounts(f.adjusted, "  "));
    j += ",\n  \"drawn_in_part\": " + JsonOr(read, JsonCounts(f.drawnInPart, "  "));
    // Ends without a newline, so that RunInfo can put a comma after the object when more follow.
    return j + "\n}";
}

// The facts of one input.
InfoFacts GatherInfo(const std::string& path, const FontChoices* fonts, bool fromMemory) {
    InfoFacts f;
    f.file = path;
    f.fonts = fonts;
    f.fromMemory = fromMemory;
    std::wstring wide;
    // The kind is decided from the input itself before a reader is started, so a folder or a
    // missing file gets a plain reason instead of a decoder's error.
    const InputKind kind = InspectInput(path);
    if (!PathToWide(path, wide)) {
        f.failure = "the path is not text in the system's encoding";
    } else if (kind.kind == InputKind::Missing) {
        f.failure = "no such file";
    } else if (kind.kind == InputKind::Folder) {
        f.failure = "is a folder";
    } else if (kind.kind == InputKind::Unreadable) {
        f.failure = "cannot be read: " + kind.reason;
    } else if (kind.kind == InputKind::Other && kind.looksLike.find("DWG") == std::string::npos) {
        f.failure = "not a DXF or DWG file: it looks like " + kind.looksLike;
    } else if (kind.kind == InputKind::Dwg || kind.kind == InputKind::Other) {  // Other: a release not known
        // Reached by an unknown kind only if its description mentions DWG. InfoDwg can then still
        // report the release as "not recognised" along with its own failure.
        InfoDwg(path, wide, f);
    } else {
        InfoDxf(wide, f);
    }
    return f;
}

}  // namespace

// Gives an empty string, not null, for a number without a name, so callers test the first
// character. The named constants are compared first, before the number is used as an index.
const char* DwgTypeName(uint32_t type) {
    if (type == kDwgTypeImage) return "IMAGE";
    if (type == kDwgTypeWipeout) return "WIPEOUT";
    if (type == kDwgTypeMultiLeader) return "MULTILEADER";
    if (type == kDwgTypeTable) return "ACAD_TABLE";
    if (type == kDwgTypeSortEntsTable) return "SORTENTSTABLE";
    // The position is the type number: 19 is LINE, 42 DICTIONARY and 82 LAYOUT. The empty entries
    // hold the places of numbers without a name; removing one would shift all names after it.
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

// Reports each path in turn and goes on after a failure, so one bad file does not hide the rest.
// The result is 0 when all were read and 1 otherwise. When several fail, `failure` holds the
// reason of the last one; it is left untouched when none does.
int RunInfo(const std::vector<std::string>& paths, std::FILE* out, InfoForm form, const FontChoices* fonts,
            std::string* failure, bool fromMemory) {
    bool allRead = true;
    // A single input gives a bare object; two or more are wrapped in an array, so the caller must
    // expect both shapes. JsonLines needs no brackets.
    if (form == InfoForm::Json && paths.size() > 1) std::fputs("[\n", out);
    for (size_t i = 0; i < paths.size(); ++i) {
        const InfoFacts f = GatherInfo(paths[i], fonts, fromMemory);
        allRead = allRead && f.read;
        if (failure && !f.read) *failure = f.failure;
        if (form == InfoForm::Text) {
            if (i > 0) std::fputs("\n", out);
            // No format means that no reader was started, so there is nothing to print but the
            // path and the reason.
            if (f.format.empty()) std::fprintf(out, "file: %s\n%s\n", f.file.c_str(), f.failure.c_str());
            else PrintText(f, out);
        } else if (form == InfoForm::JsonLines) {
            std::string line = InfoJson(f);
            std::string flat;
            // One object on one line: the indentation goes, the strings keep their escapes.
            for (size_t k = 0; k < line.size(); ++k) {
                // Drops a newline and the spaces right after it, so a brace, a newline and an
                // indented key become a brace followed directly by the key. Spaces elsewhere, such
                // as those inside names, are kept.
                if (line[k] != '\n') flat += line[k];
                else while (k + 1 < line.size() && line[k + 1] == ' ') ++k;
            }
            std::fprintf(out, "%s\n", flat.c_str());
        } else {
            std::fputs(InfoJson(f).c_str(), out);
            // A comma goes after each object but the last, since JSON does not allow one before
            // the closing bracket.
            std::fputs(paths.size() > 1 && i + 1 < paths.size() ? ",\n" : "\n", out);
        }
        // Each finished report goes out before the next file is started, so the earlier ones are
        // not held back while a large drawing is being read.
        std::fflush(out);
    }
    if (form == InfoForm::Json && paths.size() > 1) std::fputs("]\n", out);
    return allRead ? 0 : 1;
}
