/*
 * Gathers the element colours of multiline styles as the groups stream past, and hands them to the
 * multilines once the file has been read. Both steps share one map on the reader, where a style
 * stands under "H" plus its handle and under "N" plus its name, in upper case so that lookups
 * ignore case. ApplyDxfMLineStyles has to run after ReadDxfObjects, or it finds no styles.
 */
#include "dxf/DxfObjects.h"

#include "drawing/MLineStyleColors.h"
#include "dxf/DxfGroupReader.h"
#include "entities/mmMLine.h"

#include <cctype>
#include <string>

namespace {

// The cast to unsigned char matters for bytes from 128 up: where char is signed they would reach
// toupper as negative values, which is undefined.
std::string Upper(const char* s, size_t n) {
    std::string u(s, n);
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

}  // namespace

void ReadDxfObjects(DxfReader& r) {
    DxfGroup g;
    bool inStyle = false, inElements = false;
    std::string handle, name;
    DxfMLineStyle style;
    // Stores the style gathered so far and resets the state for the next one. It runs at every
    // group 0 and again after the loop, so a style cut short by the end of the file is kept too.
    auto finish = [&] {
        if (!inStyle) return;
        // Of two styles with one handle the later wins; of two with one name the first stays, as
        // emplace does not overwrite.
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
            inStyle = g.ValueIs("MLINESTYLE");
            continue;
        }
        if (!inStyle) continue;
        switch (g.code) {
        case 5: handle = Upper(g.value, size_t(g.length)); break;
        case 2: name = Upper(g.value, size_t(g.length)); break;
        case 49:  // each element starts with its offset
            inElements = true;
            // Both vectors grow together, one entry per element, with the defaults for absent
            // colours. The groups 49, 62 = 1, 49 give colorIndex {1, 256} and trueColor {-1, -1}.
            style.colorIndex.push_back(256);
            style.trueColor.push_back(-1);
            break;
        case 62:
            // A 62 before the first 49 belongs to no element, and back() on the empty vector would
            // be undefined.
            if (inElements) style.colorIndex.back() = ParseInteger(g.value);
            break;
        case 420:
            if (inElements) style.trueColor.back() = int32_t(uint32_t(ParseInteger(g.value)) & 0xFFFFFF);
            break;
        default: break;
        }
    }
    finish();
    r.sectionKind = DxfSection::None;
}

void ApplyDxfMLineStyles(const DxfReader& r, const DrawingDatabase& db) {
    if (r.mlineStyles.empty()) return;
    for (const DxfStyledMLine& s : r.styledMLines) {
        if (!s.mline) continue;
        auto found = r.mlineStyles.end();
        if (!s.styleHandle.empty()) found = r.mlineStyles.find("H" + Upper(s.styleHandle.data(), s.styleHandle.size()));
        if (found == r.mlineStyles.end() && !s.styleName.empty())
            found = r.mlineStyles.find("N" + Upper(s.styleName.data(), s.styleName.size()));
        if (found == r.mlineStyles.end()) found = r.mlineStyles.find("NSTANDARD");
        if (found == r.mlineStyles.end()) continue;
        ApplyMLineStyleColors(found->second, *s.mline, db);
    }
}
