// The record reader of MULTILEADER (and MLEADER): the groups of its context
// data, read by the section they stand in (CONTEXT_DATA{, LEADER{,
// LEADER_LINE{), since the same codes mean different things in each.
#include "dxf/DxfEntityRecords.h"
#include "dxf/DxfPaperSpace.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace {

// The scopes nest in this order: a Line lies in a Leader, a Leader in the Context, the Context in
// the Entity.
enum class Scope { Entity, Context, Leader, Line };

// Codes 1x, 2x and 3x are the x, y and z of one point.
void Set(DxfPoint& p, int32_t code, double v) {
    // Integer division drops the last digit: 12 gives axis 0 (x), 22 gives 1 (y) and 32 gives 2
    // (z).
    const int32_t axis = code / 10 - 1;
    if (axis == 0) p.x = v;
    else if (axis == 1) p.y = v;
    else p.z = v;
}

// The block named by a block record handle, as the BLOCKS section gave it.
std::string BlockOfRecord(const DxfReader& r, const DxfGroup& g) {
    // The map's keys are upper-case handles, so the handle is raised to upper case before the
    // lookup. An unknown handle gives an empty name.
    std::string key;
    for (int32_t i = 0; i < g.length; ++i) key.push_back(char(std::toupper(static_cast<unsigned char>(g.text[i]))));
    const auto found = r.blockNamesByRecord.find(key);
    return found == r.blockNamesByRecord.end() ? std::string() : found->second;
}

// The text style named by a handle, as the STYLE table gave it.
std::string TextStyleOfHandle(const DxfReader& r, const DxfGroup& g) {
    const auto found = r.textStylesByHandle.find(DxfUpper(std::string(g.text, size_t(g.length))));
    return found == r.textStylesByHandle.end() ? std::string() : found->second;
}

}  // namespace

// Reads groups until the next group 0 and sorts each by the scope it stands in. Scope changes are
// handled first and skip the switch, so the switch sees data groups and those markers that do not
// fit the current scope. On return the mark stands before the group that ended the record and the
// position after it.
void ReadDxfMultiLeader(DxfReader& r, DxfEntityRecord& rec) {
    DxfMultiLeaderRecord& m = rec.multiLeader;
    m = DxfMultiLeaderRecord{};
    DxfEntityHeader& h = rec.header;
    DxfGroup& g = r.current;
    Scope scope = Scope::Entity;
    bool seenHasText = false;
    bool contextTextStyle = false;  // 340 of the context came: 343 of the entity does not replace it
    for (;;) {
        r.Mark();
        // A group that reaches the end of the file also ends the record, without being stored.
        if (r.ReadGroup(g) == 0 || r.AtEnd()) break;
        const std::string value(g.text, size_t(g.length));
        if (g.code == 300 && value == "CONTEXT_DATA{" && scope == Scope::Entity) { scope = Scope::Context; continue; }
        if (g.code == 301 && scope == Scope::Context) { scope = Scope::Entity; continue; }
        if (g.code == 302 && scope == Scope::Context) {
            m.leaders.emplace_back();
            scope = Scope::Leader;
            continue;
        }
        // Accepted from a Line too, so a leader line without its own 305 does not swallow the rest
        // of the context.
        if (g.code == 303 && (scope == Scope::Leader || scope == Scope::Line)) { scope = Scope::Context; continue; }
        // The scope decides what 304 means: here it opens a leader line, while in the context it
        // carries the text.
        if (g.code == 304 && scope == Scope::Leader && value == "LEADER_LINE{") {
            m.leaders.back().lines.emplace_back();
            scope = Scope::Line;
            continue;
        }
        if (g.code == 305 && scope == Scope::Line) { scope = Scope::Leader; continue; }
        const double real = g.Real();
        // Some properties come both in the context and in the entity's own groups. The context's
        // text style, block scale and block rotation win, whichever comes first: each sets a flag
        // that the entity's groups look at.
        switch (scope) {
        case Scope::Entity:
            if (g.code == 8) h.layer.assign(g.text, size_t(g.length));
            else if (g.code == 62) h.colorIndex = int16_t(uint16_t(uint32_t(g.Int()) & 0xFFFF));
            else if (g.code == 67) h.paperSpace = g.Int() != 0;
            else if (g.code == 60) h.invisible = g.Int() != 0;
            else if (g.code == 91) m.leaderColor = g.Int();
            else if (g.code == 172) m.contentType = g.Int();
            else if (g.code == 170) m.leaderType = g.Int();
            else if (g.code == 344) {
                // Fills in only a name that is still empty, so a block already named by the
                // context's 341 stays.
                if (m.blockName.empty()) m.blockName = BlockOfRecord(r, g);
            } else if (g.code == 93) m.blockColor = g.Int();
            else if (g.code == 343 && !contextTextStyle) m.textStyle = TextStyleOfHandle(r, g);
            else if ((g.code == 10 || g.code == 20 || g.code == 30) && !m.contextScale) Set(m.blockScale, g.code, real);
            else if (g.code == 43 && !m.contextRotation) m.blockRotation = real;
            break;
        case Scope::Context:
            switch (g.code) {
            case 140: m.arrowSize = real; break;
            case 41: m.textHeight = real; break;
            case 290:
                // Only the first 290 of the context counts; later ones leave hasText as it is.
                if (!seenHasText) m.hasText = g.Int() != 0;
                seenHasText = true;
                break;
            // The text may be longer than the 255 characters g holds. The full line has to be
            // taken now, while this is the group just read.
            case 304: m.text.assign(r.FullValue(g), r.FullLength(g)); break;
            case 12: case 22: case 32: Set(m.textLocation, g.code, real); break;
            case 13: case 23: case 33: Set(m.textDirection, g.code, real); break;
            case 42: m.textRotation = real; break;
            case 43: m.textWidth = real; break;
            case 171: m.attachment = g.Int(); break;
            case 90: m.textColor = g.Int(); break;
            case 296: m.hasBlock = g.Int() != 0; break;
            case 340:
                m.textStyle = TextStyleOfHandle(r, g);
                contextTextStyle = true;
                break;
            case 341:
                // Counts only after a 296 has set hasBlock; the block colour in 93 depends on that
                // order as well.
                if (m.hasBlock) m.blockName = BlockOfRecord(r, g);
                break;
            // Taking 5 off turns 15, 25 and 35 into 10, 20 and 30, the x, y and z codes of Set.
            case 15: case 25: case 35: Set(m.blockPosition, g.code - 5, real); break;
            case 16: case 26: case 36:
                Set(m.blockScale, g.code - 6, real);
                m.contextScale = true;
                break;
            case 46:
                m.blockRotation = real;
                m.contextRotation = true;
                break;
            case 93:
                if (m.hasBlock) m.blockColor = g.Int();
                break;
            default: break;
            }
            break;
        case Scope::Leader: {
            // Leader scope is entered just after a leader is added, or on return from one of its
            // lines, so there is a last leader here.
            DxfMultiLeaderRecord::Leader& l = m.leaders.back();
            switch (g.code) {
            case 290: l.hasLast = g.Int() != 0; break;
            case 10: case 20: case 30: Set(l.last, g.code, real); break;
            case 11: case 21: case 31: Set(l.dogleg, g.code, real); break;
            case 40: l.doglegLength = real; break;
            default: break;
            }
            break;
        }
        case Scope::Line: {
            auto& line = m.leaders.back().lines.back();
            // Each 10 starts a new vertex with y at 0, and the 20 after it fills in y: 10=1, 20=2,
            // 10=3, 20=4 gives (1,2) and (3,4). A 20 before any 10 is dropped, and z is not kept.
            if (g.code == 10) line.push_back(DxfPoint{real, 0, 0});
            else if (g.code == 20 && !line.empty()) line.back().y = real;
            break;
        }
        }
    }
}
