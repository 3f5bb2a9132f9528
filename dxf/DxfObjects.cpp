/*
 * Walks the OBJECTS section one object at a time: a group 0 files the object before it and decides
 * what the next one is, and the groups between go to the collector that is open. Layouts, image
 * definitions, the image frame setting and multiline styles are left in the reader for later
 * joining. The multiline colours are applied by a second function, which needs the style map this
 * walk fills.
 */
#include "dxf/DxfObjects.h"

#include "drawing/MLineStyleColors.h"
#include "drawing/Layout.h"
#include "dxf/DxfGroupReader.h"
#include "dxf/DxfPaperSpace.h"
#include "dxf/DxfTables.h"
#include "dxf/DxfEntityRecords.h"
#include "entities/mmMLine.h"

#include <cctype>
#include <string>

namespace {

// IMAGEDEF objects kept at most (every one takes far more than 16 bytes).
constexpr size_t kMaxImageDefs = size_t(1) << 20;

// The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
// accept.
std::string Upper(const char* s, size_t n) {
    std::string u(s, n);
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The groups of a LAYOUT object: its plot settings, then (after the
// AcDbLayout subclass marker) the layout's own.
class LayoutGroups {
public:
    // One instance serves all LAYOUT objects of the section, so everything the previous one left
    // is reset here.
    void Begin() {
        open_ = true;
        own_ = false;
        layout_ = Layout{};
        record_.clear();
    }
    // Gets the groups of other objects as well and ignores them while no layout is open.
    void Take(const DxfReader& r, const DxfGroup& g) {
        if (!open_) return;
        const double v = g.Real();
        const int32_t n = g.Int();
        if (g.code == 100) {
            // From this marker on the codes have their second meaning; the plot settings' codes
            // are no longer looked at.
            if (g.ValueIs("AcDbLayout")) own_ = true;
            return;
        }
        if (own_) {
            switch (g.code) {
            // The name is only widened here; AssembleDxfLayouts decodes it in the drawing's code
            // page.
            case 1: layout_.name = WidenDxfText(std::string(r.FullValue(g), r.FullLength(g))); break;
            case 71: layout_.tabOrder = n; break;
            case 10: layout_.limits.minX = v; layout_.hasLimits = true; break;
            case 20: layout_.limits.minY = v; break;
            case 11: layout_.limits.maxX = v; break;
            case 21: layout_.limits.maxY = v; break;
            case 14: layout_.extents.minX = v; layout_.hasExtents = true; break;
            case 24: layout_.extents.minY = v; break;
            case 15: layout_.extents.maxX = v; break;
            case 25: layout_.extents.maxY = v; break;
            // Kept in upper case to match the keys of blockNamesByRecord. A 330 before the marker
            // is not looked at, and the last one after it wins.
            case 330: record_ = Upper(g.text, size_t(g.length)); break;
            default: break;
            }
            return;
        }
        switch (g.code) {
        case 40: layout_.marginLeft = v; break;
        case 41: layout_.marginBottom = v; break;
        case 42: layout_.marginRight = v; break;
        case 43: layout_.marginTop = v; break;
        case 44: layout_.paperWidth = v; break;
        case 45: layout_.paperHeight = v; break;
        case 46: layout_.originX = v; break;
        case 47: layout_.originY = v; break;
        case 142: layout_.scaleNumerator = v; break;
        case 143: layout_.scaleDenominator = v; break;
        case 72: layout_.inches = n == 0; break;
        // Keeps the quarter turns within 0 to 3: 5 becomes 1.
        case 73: layout_.rotation = n & 3; break;
        default: break;
        }
    }
    // Hands the layout read to the paper space (at most one per 64 bytes of
    // the file, as every LAYOUT takes far more).
    void Finish(DxfPaperSpace& paper) {
        if (!open_) return;
        open_ = false;
        // An object that never reached its AcDbLayout marker is dropped. Layout and record are
        // added together, since AssembleDxfLayouts pairs them by index.
        if (!own_ || paper.layouts.size() >= kMaxLayouts) return;
        paper.layouts.push_back(std::move(layout_));
        paper.layoutRecords.push_back(record_);
    }

private:
    static constexpr size_t kMaxLayouts = 1u << 16;
    bool open_ = false, own_ = false;
    Layout layout_;
    std::string record_;
};

}  // namespace

void ReadDxfObjects(DxfReader& r) {
    DxfGroup g;
    bool inStyle = false, inElements = false;
    std::string handle, name;
    DxfMLineStyle style;
    LayoutGroups layout;
    // An IMAGEDEF (its handle and file path) or the RASTERVARIABLES object.
    bool inImageDef = false, inRaster = false;
    uint64_t defHandle = 0;
    std::string defPath;
    // Files whatever object is open and clears the state for the next. It runs at each group 0 and
    // once more after the loop, so an object cut off by the end of the file is still kept.
    auto finish = [&] {
        layout.Finish(r.paper);
        // Handle 0 means none was read. The key is the handle's value in decimal: 1F is filed
        // under "31".
        if (inImageDef && defHandle && r.imageDefs.size() < kMaxImageDefs)
            r.imageDefs[std::to_string(defHandle)] = RasterImageDef{defPath};
        inImageDef = inRaster = false;
        defHandle = 0;
        defPath.clear();
        if (!inStyle) return;
        // A repeated handle replaces the earlier style, while a repeated name keeps the first one.
        if (!handle.empty()) r.mlineStyles["H" + handle] = style;
        if (!name.empty()) r.mlineStyles.emplace("N" + name, style);
        inStyle = inElements = false;
        handle.clear();
        name.clear();
        style = DxfMLineStyle{};
    };
    while (!r.AtEnd()) {
        r.Mark();
        r.ReadGroup(g);
        // g still holds the previous group here. Leaving the loop lets the last finish() file the
        // open object.
        if (r.lastCodeCut) break;
        if (g.code == 0) {
            finish();
            if (g.ValueIs("ENDSEC")) {
                r.sectionKind = DxfSection::None;
                return;
            }
            if (g.ValueIs("SECTION")) {
                // The section lacks its end: the next one is for the section loop.
                r.Rewind();
                r.sectionKind = DxfSection::None;
                return;
            }
            if (g.ValueIs("EOF")) break;
            // For an object of another type all three flags become false, and its groups are
            // passed over.
            inStyle = g.ValueIs("MLINESTYLE");
            inImageDef = g.ValueIs("IMAGEDEF");
            inRaster = g.ValueIs("RASTERVARIABLES");
            if (g.ValueIs("LAYOUT")) layout.Begin();
            continue;
        }
        layout.Take(r, g);
        if (inImageDef) {
            if (g.code == 5) defHandle = ParseDxfHandle(g.text, g.length);
            if (g.code == 1) defPath.assign(r.FullValue(g), r.FullLength(g));
            continue;
        }
        if (inRaster) {
            if (g.code == 70) r.imageFrame = g.Int();
            continue;
        }
        if (!inStyle) continue;
        switch (g.code) {
        case 5: handle = Upper(g.text, size_t(g.length)); break;
        case 2: name = Upper(g.text, size_t(g.length)); break;
        case 49:  // each element starts with its offset
            inElements = true;
            // Both lists grow together, one entry per element. 256 and -1 remain when the element
            // has no 62 or 420.
            style.colorIndex.push_back(256);
            style.trueColor.push_back(-1);
            break;
        case 62:
            // A 62 before the first 49 is not an element's colour, and the list would still be
            // empty.
            if (inElements) style.colorIndex.back() = g.Int();
            break;
        case 420:
            // Keeping 24 bits makes the result non-negative, so it cannot be mistaken for the -1
            // of an element without a true colour.
            if (inElements) style.trueColor.back() = int32_t(uint32_t(g.Int()) & 0xFFFFFF);
            break;
        default: break;
        }
    }
    finish();
    r.sectionKind = DxfSection::None;
}

// Handles and names share one map; the prefixes H and N keep a handle "AB" apart from a style
// named "AB".
void ApplyDxfMLineStyles(const DxfReader& r, const DrawingDatabase& db) {
    if (r.mlineStyles.empty()) return;
    for (const DxfStyledMLine& s : r.styledMLines) {
        if (!s.mline) continue;
        // end() stands for not found, so each later lookup runs only when the ones before it
        // failed.
        auto found = r.mlineStyles.end();
        if (!s.styleHandle.empty()) found = r.mlineStyles.find("H" + Upper(s.styleHandle.data(), s.styleHandle.size()));
        if (found == r.mlineStyles.end() && !s.styleName.empty())
            found = r.mlineStyles.find("N" + Upper(s.styleName.data(), s.styleName.size()));
        if (found == r.mlineStyles.end()) found = r.mlineStyles.find("NSTANDARD");
        if (found == r.mlineStyles.end()) continue;
        ApplyMLineStyleColors(found->second, *s.mline, db);
    }
}
