/*
 * Turns the groups of a DXF entity into the matching member of one DxfEntityRecord and its common
 * header. ReadEntityRecord drives it: DxfKindOfName maps the name in the current group to a kind,
 * ReaderOf picks the reader for that kind, and the reader pulls groups through Next until a code 0
 * comes up. That group stays in r.current because it names the record that follows, so a reader
 * must not read past it. The record object is reused, so the readers here reset their member
 * before filling it. Mark and Rewind allow a group that was read one step too far to be read
 * again.
 */
#include "dxf/DxfEntityRecords.h"

#include "dxf/DxfFileFacts.h"

#include "entities/BulgeToArc.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>

// Builds the value from hexadecimal digits of either case, four bits at a time: "1F" gives 1, then
// 1 * 16 + 15 = 31. Spaces and tabs are skipped wherever they stand. An empty text or one with any
// other character gives 0, the same value clearHeader uses for a header without a handle.
uint64_t ParseDxfHandle(const char* text, int32_t length) {
    uint64_t h = 0;
    int32_t digits = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c == ' ' || c == '\t') continue;
        else return 0;
        // Sixteen digits fill the 64 bits; a seventeenth would shift the first one out. Leading
        // zeros count as digits too.
        if (++digits > 16) return 0;
        h = (h << 4) | uint64_t(v);
    }
    return h;
}

namespace {

// Marks, then reads the next group into the reader's current group.
inline int32_t Next(DxfReader& r) {
    // The mark has to be set before the read: Rewind then goes back to just before this group, and
    // the next call delivers it again.
    r.Mark();
    return r.ReadGroup(r.current);
}

inline double Real(const DxfGroup& g) { return g.Real(); }
inline int32_t Int(const DxfGroup& g) { return g.Int(); }
// A negative count in the file becomes 0, so the later conversions to size_t cannot turn it into a
// huge limit.
inline int32_t Count(const DxfGroup& g) { return std::max<int32_t>(0, g.Int()); }

inline void FullText(std::string& s, const DxfReader& r, const DxfGroup& g) {
    s.assign(r.FullValue(g), r.FullLength(g));
}

// The common groups, read by (nearly) every type. True when handled.
inline bool Common(DxfEntityHeader& h, const DxfGroup& g, bool readColor = true) {
    // Codes taken here do not reach the reader's own handler, so a record type cannot give 5, 6,
    // 8, 48, 60, 67 or 370 a meaning of its own as long as it goes through this function.
    switch (g.code) {
    case 8: h.layer.assign(g.text, size_t(g.length)); return true;
    case 62:
        // Returning false hands the colour to the caller's handler. ReadViewport has no case for
        // it, so the header keeps the colour clearHeader gave it.
        if (!readColor) return false;
        // Keeps the low 16 bits with their sign: 256 stays 256, and -7 becomes 0xFFF9, which is -7
        // again as an int16_t.
        h.colorIndex = int16_t(uint16_t(uint32_t(g.Int()) & 0xFFFF));
        return true;
    case 420:
        if (!readColor) return false;
        // The mask leaves 24 bits, so a colour that was read is not negative and stays distinct
        // from the -1 that clearHeader sets.
        h.trueColor = int32_t(uint32_t(g.Int()) & 0xFFFFFF);
        return true;
    case 67: h.paperSpace = g.Int() != 0; return true;
    case 60: h.invisible = g.Int() != 0; return true;
    case 5: h.handle = ParseDxfHandle(g.text, g.length); return true;
    case 6: h.lineType.assign(g.text, size_t(g.length)); return true;
    case 48: h.lineTypeScale = g.Real(); return true;
    case 370: h.lineWeight = g.Int(); return true;
    default: return false;
    }
}

// The callers derive the axis from the group code by integer division: 11, 21 and 31 give 11 / 10
// - 1 = 0, then 1 and 2. For the extrusion, 210 / 10 - 21 = 0, 220 gives 1 and 230 gives 2.
inline void Coord(DxfPoint& p, int32_t axis, const DxfGroup& g) {
    const double v = Real(g);
    if (axis == 0) p.x = v;
    else if (axis == 1) p.y = v;
    else p.z = v;
}

// Reads the record's groups up to the next group with code 0, passing the
// common ones to the header and the others to f.
template <class F>
void ReadGroups(DxfReader& r, DxfEntityHeader& h, F&& f, bool readColor = true) {
    // This refers to the reader's current group, which the next read overwrites, so f must copy
    // what it wants to keep before it returns. When the loop ends, g is the code 0 group of the
    // following record.
    DxfGroup& g = r.current;
    while (Next(r) != 0)
        if (!Common(h, g, readColor)) f(g);
}

// Does nothing when the current group already has code 0, so it can follow a loop that may or may
// not have reached the end of the record without losing the next record.
void PassToGroupZero(DxfReader& r) {
    while (r.current.code != 0) Next(r);
}

// Reserving for a declared count never asks for more than the rest of the
// file could hold at `bytesPerItem` bytes per item.
template <class T>
void ReserveBounded(std::vector<T>& v, int64_t declared, const DxfReader& r, int64_t bytesPerItem) {
    // With 3000 bytes left and 30 bytes per item the bound is 100, so a declared count of 5000000
    // reserves room for 100 items.
    const int64_t bound = std::max<int64_t>(0, r.Remaining() / bytesPerItem);
    // The third limit is 1048576 items. This only sizes the first allocation: a longer list still
    // grows as items are pushed, and a count of 0 reserves nothing.
    const int64_t n = std::min<int64_t>(declared, std::min<int64_t>(bound, 1 << 20));
    if (n > 0 && size_t(n) > v.capacity()) v.reserve(size_t(n));
}

// Reads RAY and XLINE as well as LINE. Their groups 11, 21 and 31 land in the end point too, and
// ConvertDxfRay hands them on to MakeRay as they are.
void ReadLine(DxfReader& r, DxfEntityRecord& rec) {
    DxfLineRecord& l = rec.line;
    // The record may still hold the previous line. Without this reset a coordinate the file leaves
    // out would keep that line's value.
    l = DxfLineRecord{};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 10: case 20: case 30: Coord(l.start, g.code / 10 - 1, g); break;
        case 11: case 21: case 31: Coord(l.end, g.code / 10 - 1, g); break;
        default: break;
        }
    });
}

void ReadPoint(DxfReader& r, DxfEntityRecord& rec) {
    DxfPointRecord& p = rec.point;
    p = DxfPointRecord{};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        if (g.code == 10 || g.code == 20 || g.code == 30) Coord(p.position, g.code / 10 - 1, g);
    });
}

void ReadCircle(DxfReader& r, DxfEntityRecord& rec) {
    DxfCircleRecord& c = rec.circle;
    c = DxfCircleRecord{};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 10: case 20: case 30: Coord(c.center, g.code / 10 - 1, g); break;
        case 40: c.radius = Real(g); break;
        case 210: case 220: case 230: Coord(c.extrusion, g.code / 10 - 21, g); break;
        default: break;
        }
    });
}

// The angles are stored as the file gives them, in degrees; nothing here orders them or brings
// them into one turn.
void ReadArc(DxfReader& r, DxfEntityRecord& rec) {
    DxfArcRecord& a = rec.arc;
    a = DxfArcRecord{};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 10: case 20: case 30: Coord(a.center, g.code / 10 - 1, g); break;
        case 40: a.radius = Real(g); break;
        case 50: a.startAngle = Real(g); break;
        case 51: a.endAngle = Real(g); break;
        case 210: case 220: case 230: Coord(a.extrusion, g.code / 10 - 21, g); break;
        default: break;
        }
    });
}

// Groups 41 and 42 are parameters along the ellipse in radians, unlike the degrees of an ARC, and
// are kept unconverted. Group 11 is the end of the major axis relative to the center, not a point
// in the drawing.
void ReadEllipse(DxfReader& r, DxfEntityRecord& rec) {
    DxfEllipseRecord& e = rec.ellipse;
    e = DxfEllipseRecord{};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 10: case 20: case 30: Coord(e.center, g.code / 10 - 1, g); break;
        case 11: case 21: case 31: Coord(e.majorEnd, g.code / 10 - 1, g); break;
        case 40: e.ratio = Real(g); break;
        case 41: e.startParam = Real(g); break;
        case 42: e.endParam = Real(g); break;
        case 210: case 220: case 230: Coord(e.extrusion, g.code / 10 - 21, g); break;
        default: break;
        }
    });
}

// Corner groups 10..13, 20..23, 30..33.
inline bool Corner(DxfPoint (&corner)[4], const DxfGroup& g) {
    // Returns false for a group that is no corner coordinate, so that the caller can try it as
    // something else.
    if (g.code < 10 || g.code > 33) return false;
    // Code 23 gives axis 23 / 10 - 1 = 1 and index 3: the y of the fourth corner. Codes such as 14
    // or 25 fall within the range but have an index above 3 and are refused.
    const int32_t axis = g.code / 10 - 1, index = g.code % 10;
    if (index > 3) return false;
    Coord(corner[index], axis, g);
    return true;
}

void ReadSolid(DxfReader& r, DxfEntityRecord& rec) {
    DxfSolidRecord& s = rec.solid;
    s = DxfSolidRecord{};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        // The count is the highest corner index met plus one: group 12 makes it at least 3, group
        // 13 makes it 4. ConvertDxfSolid relies on it to tell a triangle, whose fourth corner was
        // left out, from a fourth corner at the origin.
        if (Corner(s.corner, g)) s.cornerCount = std::max(s.cornerCount, g.code % 10 + 1);
        else if (g.code == 210 || g.code == 220 || g.code == 230) Coord(s.extrusion, g.code / 10 - 21, g);
    });
}

void ReadFace(DxfReader& r, DxfEntityRecord& rec) {
    DxfFaceRecord& f = rec.face;
    f = DxfFaceRecord{};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        // The result is ignored on purpose of form: a group that is neither 70 nor a corner
        // coordinate is dropped. Unlike ReadSolid, no count tells which corners were given.
        if (g.code == 70) f.invisible = Int(g);
        else Corner(f.corner, g);
    });
}

// TEXT and ATTRIB share their groups, but for the vertical justification:
// 73 in a TEXT, 74 in an ATTRIB (whose 73 is the field length).
void ReadTextGroups(DxfReader& r, DxfEntityRecord& rec, bool attribute) {
    DxfTextRecord& t = rec.text;
    // The members are reset one by one, and the strings are cleared rather than replaced. A field
    // added to DxfTextRecord needs its reset here, or it carries over from the previous text.
    t.insertion = t.alignment = DxfPoint{};
    t.height = t.rotation = 0;
    t.widthFactor = 1.0;
    t.text.clear();
    t.style.clear();
    t.horizontalJustification = t.verticalJustification = 0;
    t.oblique = 0;
    t.generation = 0;
    t.hasAlignment = false;
    t.attributeFlags = 0;
    // These tell a width factor or oblique angle written in the record from the defaults above.
    // MakeDxfText passes them to ApplyTextStyle, so a given 1.0 is not confused with none given.
    t.hasWidthFactor = t.hasOblique = false;
    t.extrusion = DxfPoint{0, 0, 1};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 10: case 20: case 30: Coord(t.insertion, g.code / 10 - 1, g); break;
        case 11: case 21: case 31:
            Coord(t.alignment, g.code / 10 - 1, g);
            // Set by any of the three coordinates, whatever its value, so an alignment point at
            // the origin still counts as given.
            t.hasAlignment = true;
            break;
        case 51:
            t.oblique = Real(g);
            t.hasOblique = true;
            break;
        case 71: t.generation = int16_t(Int(g)); break;
        case 40: t.height = Real(g); break;
        case 41:
            t.widthFactor = Real(g);
            t.hasWidthFactor = true;
            break;
        case 50: t.rotation = Real(g); break;
        case 1: FullText(t.text, r, g); break;
        case 7: t.style.assign(g.text, size_t(g.length)); break;
        case 72: t.horizontalJustification = int16_t(Int(g)); break;
        case 73:
            if (!attribute) t.verticalJustification = int16_t(Int(g));
            break;
        case 74:
            if (attribute) t.verticalJustification = int16_t(Int(g));
            break;
        case 70:
            // Bit 1 marks an invisible attribute, which ConvertDxfAttrib does not draw. In a TEXT
            // the group is ignored and the flags stay 0.
            if (attribute) t.attributeFlags = int16_t(Int(g));
            break;
        case 210: case 220: case 230: Coord(t.extrusion, g.code / 10 - 21, g); break;
        default: break;
        }
    });
}

void ReadText(DxfReader& r, DxfEntityRecord& rec) { ReadTextGroups(r, rec, false); }
void ReadAttrib(DxfReader& r, DxfEntityRecord& rec) { ReadTextGroups(r, rec, true); }

// Works in two phases, split by group 101. Before it the groups describe the text itself; after it
// they belong to an embedded object that uses the same codes for other things, for example 71 for
// the column type instead of the attachment and 44 for the column width instead of the line
// spacing.
void ReadMText(DxfReader& r, DxfEntityRecord& rec) {
    DxfMTextRecord& t = rec.mtext;
    t.insertion = t.direction = DxfPoint{};
    t.height = t.rotation = t.referenceWidth = 0;
    t.lineSpacing = 1.0;
    t.attachment = 0;
    t.text.clear();
    t.style.clear();
    t.extrusion = DxfPoint{0, 0, 1};
    t.columns = DxfMTextRecord::Columns{};
    // A long text comes as group 3 chunks followed by its last chunk in group 1.
    std::string last;
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        // There is no way back from this state within the record: later groups no longer touch the
        // text's own fields, apart from the common ones that ReadGroups takes out first.
        if (g.code == 101) {
            t.columns.present = true;
            return;
        }
        if (t.columns.present) {
            // The embedded object's own groups: only the columns are kept.
            DxfMTextRecord::Columns& c = t.columns;
            switch (g.code) {
            case 71: c.type = Int(g); break;
            case 72: c.count = Int(g); break;
            case 44: c.width = Real(g); break;
            case 45: c.gutter = Real(g); break;
            case 73: c.autoHeight = Int(g) != 0; break;
            case 74: c.flowReversed = Int(g) != 0; break;
            case 41: c.height = Real(g); break;
            case 46:
                // Heights past kMaxMTextColumns are dropped, so a long run of groups 46 cannot
                // grow the list without limit.
                if (c.heights.size() < kMaxMTextColumns) c.heights.push_back(Real(g));
                break;
            default: break;
            }
            return;
        }
        switch (g.code) {
        case 10: case 20: case 30: Coord(t.insertion, g.code / 10 - 1, g); break;
        case 11: case 21: case 31: Coord(t.direction, g.code / 10 - 1, g); break;
        case 40: t.height = Real(g); break;
        case 41: t.referenceWidth = Real(g); break;
        case 44: t.lineSpacing = Real(g); break;
        case 50: t.rotation = Real(g); break;
        // Keeps the low byte only, so 257 is stored as 1.
        case 71: t.attachment = int8_t(uint8_t(uint32_t(Int(g)) & 0xFF)); break;
        // Held apart until the loop is over, so the last chunk ends up behind the group 3 chunks
        // wherever it stands in the record.
        case 1: FullText(last, r, g); break;
        case 3: t.text.append(r.FullValue(g), r.FullLength(g)); break;
        case 210: case 220: case 230: Coord(t.extrusion, g.code / 10 - 21, g); break;
        case 7: t.style.assign(g.text, size_t(g.length)); break;
        default: break;
        }
    });
    // Chunks "ab" and "cd" in group 3 and "e" in group 1 give "abcde". A short text has no group 3
    // and consists of this part alone.
    t.text += last;
}

// Collects the binary graphics of a proxy from hexadecimal text and judges whether they arrived
// complete. ReadEntityRecord also runs it on records of unknown type, where the whole flag decides
// between drawing and passing over.
void ReadProxy(DxfReader& r, DxfEntityRecord& rec) {
    DxfProxyRecord& p = rec.proxy;
    p.graphics.clear();
    p.badHex = false;
    p.name = "ACAD_PROXY_ENTITY";
    // The value -1 means that no group 92 has come yet. Until then groups 310 are ignored, and
    // after the first 92 later ones change nothing.
    int64_t declared = -1;  // bytes group 92 announces
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        if (g.code == 92 && declared < 0) {
            declared = std::max<int64_t>(0, Int(g));
            // One byte of graphics takes two hexadecimal digits in the file, hence 2 bytes per
            // item.
            ReserveBounded(p.graphics, declared, r, 2);
            return;
        }
        if (g.code != 310 || declared < 0 || p.badHex) return;
        auto nibble = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        // Digits are taken in pairs, "1F" giving 1 << 4 | 15 = 31, and a single digit left at the
        // end of a group is dropped. Data beyond the declared size is not stored.
        for (int32_t i = 0; i + 1 < g.length && int64_t(p.graphics.size()) < declared; i += 2) {
            const int hi = nibble(g.text[i]), lo = nibble(g.text[i + 1]);
            if (hi < 0 || lo < 0) {
                // One bad character ends the collection for the whole record: the check above then
                // refuses the remaining groups 310, and whole becomes false.
                p.badHex = true;
                return;
            }
            p.graphics.push_back(uint8_t(hi << 4 | lo));
        }
    });
    // The graphics begin with their own size as a 32-bit number. It is copied out with memcpy
    // because the bytes carry no alignment promise, and it stays 0 when fewer than four bytes came
    // in.
    uint32_t count = 0;
    if (p.graphics.size() >= 4) std::memcpy(&count, p.graphics.data(), 4);
    // Three sizes must agree: the one in group 92, the number of bytes decoded and the one inside
    // the data. With 120 declared, 120 bytes must be there and the first four must say 120.
    // Without a group 92, declared is -1 and the test fails.
    p.whole = !p.badHex && declared >= 8 && int64_t(p.graphics.size()) == declared && int64_t(count) == declared;
}

// Serves OLE frames, underlays and shapes. The same codes mean different things: 10 and 11 are two
// opposite corners of an OLE frame, but the insertion point and a boundary vertex for the other
// kinds.
void ReadFrame(DxfReader& r, DxfEntityRecord& rec) {
    DxfFrameRecord& f = rec.frame;
    f = DxfFrameRecord{};
    // The current group still holds the record's name here. The first read in ReadGroups replaces
    // it, so the copy must come before.
    f.name.assign(r.current.text, size_t(r.current.length));
    // This works because ReadEntityRecord sets the kind in the header before it calls the reader.
    const bool ole = rec.header.kind == DxfKind::OleFrame;
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 10: case 20: case 30:
            if (ole) Coord(f.corner[0], g.code / 10 - 1, g);
            else Coord(f.insertion, g.code / 10 - 1, g);
            break;
        case 11: case 21: case 31:
            // For an underlay each group 11 opens a new boundary vertex and the 21 after it
            // supplies the y. A 21 before the first 11 has no vertex to go to and is skipped, and
            // 31 is not used.
            if (ole) Coord(f.corner[1], g.code / 10 - 1, g);
            else if (g.code == 11) f.boundary.push_back(DxfPoint{Real(g), 0, 0});
            else if (g.code == 21 && !f.boundary.empty()) f.boundary.back().y = Real(g);
            break;
        case 41: if (!ole) f.scaleX = Real(g); break;
        case 42: if (!ole) f.scaleY = Real(g); break;
        case 50: if (!ole) f.rotation = Real(g); break;
        default: break;
        }
    });
}

void ReadSubDMesh(DxfReader& r, DxfEntityRecord& rec) {
    DxfSubDMeshRecord& m = rec.subdMesh;
    m.points.clear();
    m.faces.clear();
    // Which list the groups 90 fill: 0 none, 1 the faces (after 93), 2 the
    // edges and later lists (not kept).
    int list = 0;
    // Both count down from the number the file declares, and entries past it are not stored.
    int64_t pointsLeft = 0, facesLeft = 0;
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 92:
            pointsLeft = std::max<int64_t>(0, Int(g));
            // A point takes three groups, each with a code and a value, which is why the estimate
            // per item is much higher than for a face entry.
            ReserveBounded(m.points, pointsLeft, r, 30);
            break;
        case 10:
            if (pointsLeft <= 0) break;
            --pointsLeft;
            m.points.push_back(DxfPoint{Real(g), 0, 0});
            break;
        case 20: if (!m.points.empty()) m.points.back().y = Real(g); break;
        case 30: if (!m.points.empty()) m.points.back().z = Real(g); break;
        case 93:
            list = 1;
            facesLeft = std::max<int64_t>(0, Int(g));
            ReserveBounded(m.faces, facesLeft, r, 6);
            break;
        case 94: case 95: list = 2; break;
        case 90:
            // The entries are stored flat and unchanged. Group 93 thus counts numbers, not faces:
            // one is taken off for each group 90.
            if (list == 1 && facesLeft > 0) {
                --facesLeft;
                m.faces.push_back(Int(g));
            }
            break;
        default: break;
        }
    });
}

// The defaults matter, since a file may leave out whatever equals them: unit scales, no rotation,
// a single row and column, and an extrusion along z.
void ReadInsert(DxfReader& r, DxfEntityRecord& rec) {
    DxfInsertRecord& i = rec.insert;
    i.blockName.clear();
    i.insertion = DxfPoint{};
    i.xScale = i.yScale = i.zScale = 1.0;
    i.rotation = 0.0;
    i.columns = i.rows = 1;
    i.columnSpacing = i.rowSpacing = 0;
    i.extrusion = DxfPoint{0, 0, 1};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 2: FullText(i.blockName, r, g); break;  // as the BLOCK record keeps it
        case 10: case 20: case 30: Coord(i.insertion, g.code / 10 - 1, g); break;
        case 41: i.xScale = Real(g); break;
        case 42: i.yScale = Real(g); break;
        case 43: i.zScale = Real(g); break;
        case 50: i.rotation = Real(g); break;
        case 70: i.columns = Int(g); break;
        case 71: i.rows = Int(g); break;
        case 44: i.columnSpacing = Real(g); break;
        case 45: i.rowSpacing = Real(g); break;
        case 210: case 220: case 230: Coord(i.extrusion, g.code / 10 - 21, g); break;
        default: break;
        }
    });
}

// A table is drawn from its block: placed at its insertion point, turned
// to its horizontal direction (11/21), unscaled.
void ReadTable(DxfReader& r, DxfEntityRecord& rec) {
    // Fills the same member as ReadInsert; only the kind in the header tells the two apart
    // afterwards.
    DxfInsertRecord& i = rec.insert;
    i.blockName.clear();
    i.insertion = DxfPoint{};
    i.xScale = i.yScale = i.zScale = 1.0;
    i.rotation = 0.0;
    // A table is one copy in world coordinates, whatever insert came before.
    i.columns = i.rows = 1;
    i.columnSpacing = i.rowSpacing = 0;
    i.extrusion = DxfPoint{0, 0, 1};
    DxfPoint direction{1, 0, 0};
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 2: FullText(i.blockName, r, g); break;
        case 10: case 20: case 30: Coord(i.insertion, g.code / 10 - 1, g); break;
        case 11: case 21: Coord(direction, g.code / 10 - 1, g); break;
        default: break;
        }
    });
    // The length of the direction does not matter: (0, 1) and (0, 5) both give 90 degrees. A zero
    // or non-finite vector has no usable angle and leaves the rotation at 0.
    if (std::isfinite(direction.x) && std::isfinite(direction.y) && (direction.x != 0 || direction.y != 0))
        i.rotation = std::atan2(direction.y, direction.x) * 180.0 / kPi;
}

// Reads vertices that each carry a list of offsets, one per line element of the style. The groups
// have no nesting of their own, so the order 11, then 74, then 41 decides what belongs to what.
void ReadMLine(DxfReader& r, DxfEntityRecord& rec) {
    DxfMLineRecord& m = rec.mline;
    m.flags = 0;
    m.styleName.clear();
    m.styleHandle.clear();
    m.vertices.clear();
    bool firstParam = false;  // the next 41 is the first of its element
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        if (g.code == 71) {
            m.flags = Int(g);
            return;
        }
        if (g.code == 2) {
            m.styleName.assign(g.text, size_t(g.length));
            return;
        }
        if (g.code == 340) {
            m.styleHandle.assign(g.text, size_t(g.length));
            return;
        }
        if (g.code == 11) m.vertices.emplace_back();
        // Groups before the first 11 belong to no vertex. Leaving here also keeps back() from
        // being called on an empty list.
        if (m.vertices.empty()) return;
        DxfMLineRecord::Vertex& v = m.vertices.back();
        switch (g.code) {
        case 11: case 21: case 31: Coord(v.point, g.code / 10 - 1, g); break;
        case 13: case 23: case 33: Coord(v.miter, g.code / 10 - 1, g); break;
        case 74:
            // Group 74 opens an element and tells how many 41 values follow. An element without
            // values still gets an offset of 0, so that the ones after it keep their place in the
            // list.
            firstParam = Int(g) > 0;
            if (!firstParam) v.offsets.push_back(0);
            break;
        case 41:
            // Only the first value of an element is its offset. With 74 = 2 followed by 41 = 0.5
            // and 41 = 0, the vertex gets 0.5 and the second value is dropped.
            if (firstParam) v.offsets.push_back(Real(g));
            firstParam = false;
            break;
        default: break;
        }
    });
}

// Has its own loop instead of ReadGroups because it must stop at group 1001 as well as at code 0.
void ReadViewport(DxfReader& r, DxfEntityRecord& rec) {
    DxfViewportRecord& v = rec.viewport;
    v = DxfViewportRecord{};
    DxfGroup& g = r.current;
    // Up to the extended data (1001) or the next record; the colour is not read.
    while (Next(r) != 0 && g.code != 1001) {
        if (Common(rec.header, g, false)) continue;
        switch (g.code) {
        case 10: case 20: case 30: Coord(v.center, g.code / 10 - 1, g); break;
        case 40: v.width = Real(g); break;
        case 41: v.height = Real(g); break;
        case 68: v.status = Int(g); break;
        case 69: v.id = Int(g); break;
        case 12: case 22: Coord(v.viewCenter, g.code / 10 - 1, g); break;
        case 16: case 26: case 36: Coord(v.direction, g.code / 10 - 1, g); break;
        case 17: case 27: case 37: Coord(v.target, g.code / 10 - 1, g); break;
        case 45: v.viewHeight = Real(g); break;
        case 51: v.twist = Real(g); break;
        case 90: v.flags = Int(g); break;
        case 340: v.clipHandle = ParseDxfHandle(g.text, g.length); break;
        case 331:
            // At most 65536 handles are kept; the rest are read and dropped.
            if (v.frozenLayers.size() < (1u << 16)) v.frozenLayers.push_back(ParseDxfHandle(g.text, g.length));
            break;
        default: break;
        }
    }
    // After a stop at 1001 the extended data still has to be passed, because the dispatch expects
    // the next record's name in the current group.
    PassToGroupZero(r);
}

// Serves DIMENSION and ARC_DIMENSION. Which of the points carry meaning depends on the type, so
// all are stored without interpretation and the unused ones stay at the origin.
void ReadDimension(DxfReader& r, DxfEntityRecord& rec) {
    DxfDimensionRecord& d = rec.dimension;
    d.type = 0;
    d.ordinateX = false;
    d.userText = false;
    d.defPoint = d.textMidpoint = d.extOrigin1 = d.extOrigin2 = d.point15 = d.point16 = DxfPoint{};
    d.leaderLength = 0;
    d.textRotation = 0;
    d.rotation = 0;
    d.blockInsertion = DxfPoint{};
    d.styleName.clear();
    // No group of the record gives this number. The -1 clears what a previous dimension may have
    // left there.
    d.styleNumber = -1;
    d.text.clear();
    d.blockName.clear();
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 70: {
            const int32_t v = Int(g);
            // The low five bits are the type, the higher ones are flags: 102 = 64 + 32 + 6 gives
            // type 6 with ordinateX set, and 160 = 128 + 32 gives type 0 with userText set. The 32
            // is not kept.
            d.type = uint8_t(v & 31);
            d.ordinateX = (v & 64) != 0;
            d.userText = (v & 128) != 0;
            break;
        }
        case 10: case 20: case 30: Coord(d.defPoint, g.code / 10 - 1, g); break;
        case 11: case 21: case 31: Coord(d.textMidpoint, g.code / 10 - 1, g); break;
        case 13: case 23: case 33: Coord(d.extOrigin1, g.code / 10 - 1, g); break;
        case 14: case 24: case 34: Coord(d.extOrigin2, g.code / 10 - 1, g); break;
        case 15: case 25: case 35: Coord(d.point15, g.code / 10 - 1, g); break;
        case 16: case 26: case 36: Coord(d.point16, g.code / 10 - 1, g); break;
        case 40: d.leaderLength = Real(g); break;
        case 12: case 22: case 32: Coord(d.blockInsertion, g.code / 10 - 1, g); break;
        case 53: d.textRotation = Real(g); break;
        case 50: d.rotation = Real(g); break;
        case 3: d.styleName.assign(g.text, size_t(g.length)); break;
        case 1: FullText(d.text, r, g); break;
        case 2: FullText(d.blockName, r, g); break;
        default: break;
        }
    });
}

// Reads several records in one go: the POLYLINE itself, then the VERTEX records behind it.
// ReadGroups ends on the code 0 group of the first vertex, which is where the second loop starts.
void ReadPolyline(DxfReader& r, DxfEntityRecord& rec) {
    DxfPolylineRecord& p = rec.polyline;
    p.flags = 0;
    p.meshM = p.meshN = p.densityM = p.densityN = 0;
    p.hasWidths = false;
    p.extrusion = DxfPoint{0, 0, 1};
    p.elevation = 0;
    p.vertices.clear();
    DxfGroup& g = r.current;
    double startWidth = 0, endWidth = 0;  // for vertices without their own
    ReadGroups(r, rec.header, [&](const DxfGroup& grp) {
        if (grp.code == 70) p.flags = uint16_t(uint32_t(Int(grp)) & 0xFFFF);
        else if (grp.code == 71) p.meshM = Int(grp);
        else if (grp.code == 72) p.meshN = Int(grp);
        else if (grp.code == 73) p.densityM = Int(grp);
        else if (grp.code == 74) p.densityN = Int(grp);
        else if (grp.code == 30) p.elevation = Real(grp);
        else if (grp.code == 210 || grp.code == 220 || grp.code == 230) Coord(p.extrusion, grp.code / 10 - 21, grp);
        else if (grp.code == 40) startWidth = Real(grp);
        else if (grp.code == 41) endWidth = Real(grp);
    });
    // The VERTEX records; a vertex without 10 or 20 keeps the previous value.
    DxfPolylineVertex previous;
    while (g.code == 0 && g.ValueIs("VERTEX")) {
        DxfPolylineVertex v = previous;
        // Position is the only thing inherited from the previous vertex. The copy brings the other
        // fields along too, so they are set back here; otherwise one bulge would repeat on the
        // vertices that follow.
        v.bulge = 0;
        v.startWidth = startWidth;
        v.endWidth = endWidth;
        v.flags = 0;
        for (int32_t& i : v.face) i = 0;
        // The common groups are not looked for here, so a vertex's own layer, colour or handle
        // does not overwrite those of the polyline in the header.
        while (Next(r) != 0) {
            switch (g.code) {
            case 10: v.x = Real(g); break;
            case 20: v.y = Real(g); break;
            case 30: v.z = Real(g); break;
            case 40: v.startWidth = Real(g); break;
            case 41: v.endWidth = Real(g); break;
            case 42: v.bulge = Real(g); break;
            case 70: v.flags = uint16_t(uint32_t(Int(g)) & 0xFFFF); break;
            // Codes 71 to 74 go to entries 0 to 3 of the face.
            case 71: case 72: case 73: case 74: v.face[g.code - 71] = Int(g); break;
            default: break;
            }
        }
        // The widths inherited from the polyline count as well, so the flag can be set without any
        // vertex having groups 40 or 41.
        p.hasWidths = p.hasWidths || v.startWidth != 0 || v.endWidth != 0;
        p.vertices.push_back(v);
        previous = v;
    }
    // The SEQEND record is left for the dispatch, which passes it over.
}

// Fills the same member as ReadPolyline, but here the vertices are runs of groups within a single
// record, each opened by a group 10.
void ReadLwPolyline(DxfReader& r, DxfEntityRecord& rec) {
    DxfPolylineRecord& p = rec.polyline;
    p.flags = 0;
    p.hasWidths = false;
    p.extrusion = DxfPoint{0, 0, 1};
    p.elevation = 0;
    p.vertices.clear();
    DxfGroup& g = r.current;
    int32_t declared = 0;
    double constantWidth = 0;
    // Stops at the first vertex and leaves its group 10 current, because the vertex loop takes x
    // from there.
    while (Next(r) != 0 && g.code != 10) {
        if (Common(rec.header, g)) continue;
        if (g.code == 70) p.flags = uint16_t(uint32_t(Int(g)) & 0xFFFF);
        else if (g.code == 38) p.elevation = Real(g);
        else if (g.code == 210 || g.code == 220 || g.code == 230) Coord(p.extrusion, g.code / 10 - 21, g);
        else if (g.code == 90) declared = Count(g);
        else if (g.code == 43) constantWidth = Real(g);
    }
    ReserveBounded(p.vertices, declared, r, 8);
    double previousY = 0.0;
    // The declared count limits the vertices. Without a group 90 it is 0, and the points are only
    // passed over below.
    while (p.VertexCount() < declared && g.code == 10) {
        DxfPolylineVertex v;
        v.x = Real(g);
        // A vertex that leaves out its y repeats the one before it: 10 = 5, 20 = 3, 10 = 8 gives
        // (5, 3) and (8, 3).
        v.y = previousY;
        v.startWidth = v.endWidth = constantWidth;
        // The last vertex has no end mark, so this loop also runs through the groups after it.
        // That is why the extrusion is looked for here too.
        while (Next(r) != 0 && g.code != 10) {
            if (g.code == 20) v.y = Real(g);
            else if (g.code == 42) v.bulge = Real(g);
            else if (g.code == 40) v.startWidth = Real(g);
            else if (g.code == 41) v.endWidth = Real(g);
            else if (g.code == 210 || g.code == 220 || g.code == 230) Coord(p.extrusion, g.code / 10 - 21, g);
        }
        p.hasWidths = p.hasWidths || v.startWidth != 0 || v.endWidth != 0;
        p.vertices.push_back(v);
        previousY = v.y;
    }
    // Surplus vertices and the rest of the record, where the extrusion lies.
    while (g.code != 0) {
        if (g.code == 210 || g.code == 220 || g.code == 230) Coord(p.extrusion, g.code / 10 - 21, g);
        Next(r);
    }
}

// Goes through the record in stages that follow the order in the file: counts and tangents, knots,
// weights, control points, fit points. Each stage leaves the group that ended it current for the
// next one to examine.
void ReadSpline(DxfReader& r, DxfEntityRecord& rec) {
    DxfSplineRecord& s = rec.spline;
    s.controlCount = s.knotCount = s.fitCount = 0;
    s.flags = s.degree = 0;
    s.controlPoints.clear();
    s.knots.clear();
    s.fitPoints.clear();
    s.startTangent = s.endTangent = DxfPoint{};
    DxfGroup& g = r.current;
    // Up to the first knot, or the first control or fit point of a spline
    // that has no knots (one given by its fit points only).
    while (Next(r) != 0 && g.code != 40 && g.code != 10 && g.code != 11) {
        if (Common(rec.header, g)) continue;
        switch (g.code) {
        case 70: s.flags = int16_t(Int(g)); break;
        case 71: s.degree = int16_t(Int(g)); break;
        case 72: s.knotCount = Count(g); break;
        case 73: s.controlCount = Count(g); break;
        case 74: s.fitCount = Count(g); break;
        case 12: case 22: case 32: Coord(s.startTangent, g.code / 10 - 1, g); break;
        case 13: case 23: case 33: Coord(s.endTangent, g.code / 10 - 1, g); break;
        default: break;
        }
    }
    const size_t knotMax = size_t(s.knotCount);
    // The limit counts numbers, not points: 4 control points allow 12 floats. Count has made the
    // counts non-negative, so the conversion keeps their value.
    const size_t controlMax = 3 * size_t(s.controlCount);
    const size_t fitMax = 3 * size_t(s.fitCount);
    ReserveBounded(s.knots, s.knotCount, r, 4);
    ReserveBounded(s.controlPoints, 3 * int64_t(s.controlCount), r, 4);
    ReserveBounded(s.fitPoints, 3 * int64_t(s.fitCount), r, 4);
    // Knots (group 40), up to the weights (41) or the first control or fit point.
    while (g.code != 0 && g.code != 41 && g.code != 10 && g.code != 11) {
        // Knots beyond the declared count are read but not stored, so the list cannot outgrow the
        // count.
        if (g.code == 40 && s.knots.size() < knotMax) s.knots.push_back(float(Real(g)));
        Next(r);
    }
    while (g.code != 0 && g.code != 10 && g.code != 11) Next(r);  // weights
    // Control points: x, y, z of each in file order.
    while (g.code != 0 && g.code != 11 && s.controlPoints.size() < controlMax) {
        // Three floats per point in one flat list, so point n begins at index 3 * n. The
        // arrangement depends on the file giving all three coordinates of each point.
        if (g.code == 10 || g.code == 20 || g.code == 30) s.controlPoints.push_back(float(Real(g)));
        Next(r);
    }
    // Fit points.
    while (g.code != 0 && g.code != 11) Next(r);
    while (g.code != 0 && s.fitPoints.size() < fitMax) {
        if (g.code == 11 || g.code == 21 || g.code == 31) s.fitPoints.push_back(float(Real(g)));
        Next(r);
    }
    // Passes surplus points and anything behind them, so that the next record's name is current.
    PassToGroupZero(r);
}

// A hatch boundary path given as edges; the current group is the first
// after the path's 92.
void ReadEdgePath(DxfReader& r, DxfHatchPath& path) {
    DxfGroup& g = r.current;
    int32_t edgeCount = 0;
    // The edge count must come before the first edge; without it no edge is read.
    while (Next(r) != 0 && g.code != 72)
        if (g.code == 93) edgeCount = Count(g);
    int32_t done = 0;  // edges taken
    // Each edge starts at its type group (72); anything else ends the edges,
    // whatever count was declared.
    while (done < edgeCount && g.code == 72) {
        const int32_t type = Int(g);
        DxfHatchEdge e;
        e.type = type;
        bool known = true;
        // Lines, arcs and ellipses end at a known last group, 21 or 73, and the break there leaves
        // only the inner loop. A record that ends early stops the loop through code 0, and the
        // edge is stored with the values it has.
        switch (type) {
        case DxfEdgeType::Line:
            while (Next(r) != 0) {
                if (g.code == 10) e.startX = Real(g);
                else if (g.code == 20) e.startY = Real(g);
                else if (g.code == 11) e.endX = Real(g);
                else if (g.code == 21) {
                    e.endY = Real(g);
                    break;
                }
            }
            path.edges.push_back(std::move(e));
            break;
        case DxfEdgeType::Arc:
            while (Next(r) != 0) {
                if (g.code == 10) e.centerX = Real(g);
                else if (g.code == 20) e.centerY = Real(g);
                else if (g.code == 40) e.radius = Real(g);
                else if (g.code == 50) e.startAngle = Real(g);
                else if (g.code == 51) e.endAngle = Real(g);
                else if (g.code == 73) {
                    e.counterclockwise = Int(g) != 0;
                    break;
                }
            }
            path.edges.push_back(std::move(e));
            break;
        case DxfEdgeType::Ellipse:
            while (Next(r) != 0) {
                if (g.code == 10) e.centerX = Real(g);
                else if (g.code == 20) e.centerY = Real(g);
                else if (g.code == 11) e.majorX = Real(g);
                else if (g.code == 21) e.majorY = Real(g);
                else if (g.code == 40) e.ratio = Real(g);
                else if (g.code == 50) e.startAngle = Real(g);
                else if (g.code == 51) e.endAngle = Real(g);
                else if (g.code == 73) {
                    e.counterclockwise = Int(g) != 0;
                    break;
                }
            }
            path.edges.push_back(std::move(e));
            break;
        case DxfEdgeType::Spline: {
            // The degree and the counts must come before the first knot, since this stage stops
            // there.
            while (Next(r) != 0 && g.code != 40) {
                if (g.code == 94) e.degree = Int(g);
                else if (g.code == 95) e.knotCount = Count(g);
                else if (g.code == 96) e.controlCount = Count(g);
            }
            // Three numbers per control point, as in ReadSpline, although the file gives only two.
            const size_t knotMax = size_t(e.knotCount), controlMax = 3 * size_t(e.controlCount);
            ReserveBounded(e.knots, e.knotCount, r, 4);
            while (g.code != 0 && g.code != 10) {
                if (g.code == 40 && e.knots.size() < knotMax) e.knots.push_back(float(Real(g)));
                Next(r);
            }
            while (g.code != 0 && e.controlPoints.size() < controlMax) {
                if (g.code == 10) {
                    e.controlPoints.push_back(float(Real(g)));
                } else if (g.code == 20) {
                    // Hatch boundaries are flat, so a z of 0 is added after each y: the point (4,
                    // 7) is stored as 4, 7, 0.
                    e.controlPoints.push_back(float(Real(g)));
                    e.controlPoints.push_back(0.0f);
                }
                Next(r);
            }
            // Up to the next edge, the next path, the hatch's style (75, the
            // first group after the paths) or the end of the record, and
            // back to just before it.
            while (g.code != 0 && g.code != 72 && g.code != 92 && g.code != 75) Next(r);
            // A spline edge has no fixed last group, so its end shows only once the next group has
            // been read. Stepping back lets the Next below, or the one in ReadHatch, deliver that
            // group again.
            r.Rewind();
            path.edges.push_back(std::move(e));
            break;
        }
        // An edge of unknown type is neither stored nor counted as done.
        default: known = false; break;
        }
        if (known) ++done;
        // Leaves without reading on, because ReadHatch continues with the next group itself. At
        // code 0 another read would also lose the name of the next record.
        if (done >= edgeCount || g.code == 0) break;
        Next(r);  // the next edge begins with the next group (after a spline edge: again)
    }
}

// A hatch boundary path given as a polyline; the current group is the 92.
void ReadPolylinePath(DxfReader& r, DxfHatchPath& path) {
    DxfGroup& g = r.current;
    bool closed = false;
    int32_t declared = 0;
    while (Next(r) != 0 && g.code != 10) {
        if (g.code == 73) closed = Int(g) != 0;
        else if (g.code == 93) declared = Count(g);
    }
    // The vertices are gathered first, since a bulge describes the segment to the following vertex
    // and no edge can be made before that vertex is known.
    struct V {
        Vertex2 p;
        double bulge;
    };
    std::vector<V> vs;
    ReserveBounded(vs, declared, r, 8);
    while (int32_t(vs.size()) < declared && g.code == 10) {
        V v{Vertex2{Real(g), 0.0}, 0.0};
        // The last vertex ends at 97 or at the 92 of the next path, as well as at a new vertex or
        // the end of the record.
        while (Next(r) != 0 && g.code != 10 && g.code != 97 && g.code != 92) {
            if (g.code == 20) v.p.y = Real(g);
            else if (g.code == 42) v.bulge = Real(g);
        }
        vs.push_back(v);
    }
    if (vs.empty()) return;
    r.Rewind();  // to just before the group that ended the last vertex
    auto edge = [&](const V& a, const V& b) {
        DxfHatchEdge e;
        // Two equal points define no arc, whatever the bulge, so such a segment becomes a line of
        // zero length.
        const bool degenerate = a.p.x == b.p.x && a.p.y == b.p.y;
        if (a.bulge == 0.0 || degenerate) {
            e.type = DxfEdgeType::Line;
            e.startX = a.p.x;
            e.startY = a.p.y;
            e.endX = b.p.x;
            e.endY = b.p.y;
        } else {
            const ArcFromBulge arc = BulgeToArc(a.bulge, a.p, b.p);
            e.type = DxfEdgeType::Arc;
            e.centerX = arc.centerX;
            e.centerY = arc.centerY;
            e.radius = arc.radius;
            e.startAngle = arc.startAngle;
            e.endAngle = arc.endAngle;
            // Set for bulges of either sign, so this relies on BulgeToArc giving the two angles in
            // counterclockwise order.
            e.counterclockwise = true;
        }
        path.edges.push_back(std::move(e));
    };
    // Four vertices give three edges here. A closed path gets a fourth from the last vertex back
    // to the first, shaped by the last vertex's bulge.
    for (size_t i = 1; i < vs.size(); ++i) edge(vs[i - 1], vs[i]);
    if (closed) edge(vs.back(), vs.front());
}

// Reads in three parts: the groups before the first path, the paths, and the pattern lines after
// them. Common groups are recognised in the first part only.
void ReadHatch(DxfReader& r, DxfEntityRecord& rec) {
    DxfHatchRecord& h = rec.hatch;
    h.declaredPaths = 0;
    h.solid = true;
    h.patternLines.clear();
    h.paths.clear();
    h.elevation = 0;
    h.extrusion = DxfPoint{0, 0, 1};
    DxfGroup& g = r.current;
    while (Next(r) != 0 && g.code != 92) {
        if (Common(rec.header, g)) continue;
        if (g.code == 91) h.declaredPaths = Count(g);
        else if (g.code == 70) h.solid = Int(g) != 0;
        else if (g.code == 30) h.elevation = Real(g);
        else if (g.code == 210 || g.code == 220 || g.code == 230) Coord(h.extrusion, g.code / 10 - 21, g);
    }
    // The pattern's groups follow the last path; each line starts at its 53.
    auto patternGroup = [&h](const DxfGroup& pg) {
        if (pg.code == 53) {
            // The list may hold one line more than kMaxLines. While that extra line is there, the
            // check below drops the groups that follow; without it they would land in the last
            // line that is kept.
            if (h.patternLines.size() < HatchPattern::kMaxLines + 1) h.patternLines.emplace_back();
            if (h.patternLines.size() > HatchPattern::kMaxLines) return;
            h.patternLines.back().angle = Real(pg);
            return;
        }
        // Drops offsets and dashes that come before the first 53, when there is no line to put
        // them in.
        if (h.patternLines.empty() || h.patternLines.size() > HatchPattern::kMaxLines) return;
        HatchPatternLine& l = h.patternLines.back();
        switch (pg.code) {
        case 43: l.baseX = Real(pg); break;
        case 44: l.baseY = Real(pg); break;
        case 45: l.offsetX = Real(pg); break;
        case 46: l.offsetY = Real(pg); break;
        case 49:
            if (l.dashes.size() < HatchPattern::kMaxDashes) l.dashes.push_back(Real(pg));
            break;
        default: break;
        }
    };
    while (g.code == 92) {
        DxfHatchPath path;
        path.flags = Int(g);
        // Bit 2 of the flags selects the polyline form; without it the path is a list of edges.
        // Both functions start with the 92 still current.
        if (path.flags & 2) ReadPolylinePath(r, path);
        else ReadEdgePath(r, path);
        // The path array holds at most the declared number of paths.
        if (h.PathCount() < h.declaredPaths) h.paths.push_back(std::move(path));
        // The path was cut off by the end of the record. Entering the loop below would read beyond
        // the name of the next record.
        if (g.code == 0) break;
        // Runs to the next path or the end of the record. All groups on the way go to
        // patternGroup, which ignores codes it does not use, including the 92 or 0 that ends the
        // loop.
        do {
            Next(r);
            patternGroup(g);
        } while (g.code != 0 && g.code != 92);
    }
    // A line past the bound marks the pattern as too long: it keeps kMaxLines.
    if (h.patternLines.size() > HatchPattern::kMaxLines) h.patternLines.resize(HatchPattern::kMaxLines);
}

void ReadLeader(DxfReader& r, DxfEntityRecord& rec) {
    DxfLeaderRecord& l = rec.leader;
    l.arrowhead = true;
    l.spline = false;
    l.styleName.clear();
    l.styleNumber = -1;
    l.points.clear();
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 71: l.arrowhead = Int(g) != 0; break;
        // Only the value 1 makes a curved leader; any other number gives straight segments.
        case 72: l.spline = Int(g) == 1; break;
        case 3: l.styleName.assign(g.text, size_t(g.length)); break;
        case 10: l.points.push_back(DxfPoint{Real(g), 0, 0}); break;
        // Completes the vertex that the last group 10 opened. The z is not stored and stays 0.
        case 20: if (!l.points.empty()) l.points.back().y = Real(g); break;
        default: break;
        }
    });
}

void ReadImage(DxfReader& r, DxfEntityRecord& rec) {
    DxfImageRecord& m = rec.image;
    // Both names map to the same kind, so the length of the name in the current group tells them
    // apart: WIPEOUT has 7 characters, IMAGE has 5. It must be read before ReadGroups replaces
    // that group.
    m.wipeout = r.current.length == 7;
    m.insertion = m.u = m.v = DxfPoint{};
    m.width = m.height = 0;
    m.clipType = 1;
    m.clip.clear();
    m.display = 1;
    m.clipping = m.clipOutside = false;
    m.brightness = m.contrast = 50;
    m.fade = 0;
    m.def = 0;
    ReadGroups(r, rec.header, [&](const DxfGroup& g) {
        switch (g.code) {
        case 70: m.display = Int(g); break;
        case 280: m.clipping = Int(g) != 0; break;
        case 290: m.clipOutside = Int(g) != 0; break;
        case 281: m.brightness = Int(g); break;
        case 282: m.contrast = Int(g); break;
        case 283: m.fade = Int(g); break;
        // Stays 0 when the group is missing or its value is no handle.
        case 340: m.def = ParseDxfHandle(g.text, g.length); break;
        case 10: case 20: case 30: Coord(m.insertion, g.code / 10 - 1, g); break;
        case 11: case 21: case 31: Coord(m.u, g.code / 10 - 1, g); break;
        case 12: case 22: case 32: Coord(m.v, g.code / 10 - 1, g); break;
        case 13: m.width = Real(g); break;
        case 23: m.height = Real(g); break;
        case 71: m.clipType = Int(g); break;
        case 14: m.clip.push_back(DxfPoint{Real(g), 0, 0}); break;
        case 24: if (!m.clip.empty()) m.clip.back().y = Real(g); break;
        default: break;
        }
    });
}

using RecordReader = void (*)(DxfReader&, DxfEntityRecord&);

// The names of the sections' structure and of the records that belong to
// another (vertices, attributes, sequence ends): never custom entities.
bool IsStructureName(const DxfGroup& g) {
    // ReadEntityRecord passes these over without trying them for proxy graphics.
    static const char* const kStructure[] = {"SECTION", "ENDSEC", "BLOCK", "ENDBLK", "SEQEND",
                                             "VERTEX",  "ATTDEF", "EOF"};
    for (const char* name : kStructure)
        if (g.ValueIs(name)) return true;
    return false;
}

RecordReader ReaderOf(uint16_t kind, const DxfGroup& g) {
    switch (kind) {
    case DxfKind::Line: return ReadLine;
    case DxfKind::Ray: case DxfKind::XLine: return ReadLine;
    case DxfKind::Point: return ReadPoint;
    case DxfKind::Circle: return ReadCircle;
    case DxfKind::Ellipse: return ReadEllipse;
    case DxfKind::Spline: return ReadSpline;
    case DxfKind::Text: return ReadText;
    case DxfKind::Arc: return ReadArc;
    case DxfKind::Solid: return ReadSolid;
    case DxfKind::Insert: return ReadInsert;
    // POLYLINE and LWPOLYLINE share a kind and are told apart by length, 8 against 10 characters,
    // so g must still be the group with the name.
    case DxfKind::Polyline: return g.length == 8 ? ReadPolyline : ReadLwPolyline;
    case DxfKind::Face3D: return ReadFace;
    case DxfKind::Dimension: case DxfKind::ArcDimension: return ReadDimension;
    case DxfKind::Viewport: return ReadViewport;
    case DxfKind::MText: return ReadMText;
    case DxfKind::Hatch: return ReadHatch;
    case DxfKind::Leader: return ReadLeader;
    case DxfKind::Image: return ReadImage;
    case DxfKind::MultiLeader: return ReadDxfMultiLeader;
    case DxfKind::Table: return ReadTable;
    case DxfKind::MLine: return ReadMLine;
    case DxfKind::Attrib: return ReadAttrib;
    case DxfKind::Proxy: return ReadProxy;
    case DxfKind::SubDMesh: return ReadSubDMesh;
    case DxfKind::OleFrame: case DxfKind::Underlay: return ReadFrame;
    case DxfKind::Shape: return ReadFrame;  // nothing of it is drawn: only its groups are passed
    // The caller uses the result without testing it. A kind added to DxfKindOfName therefore needs
    // a case here as well.
    default: return nullptr;
    }
}

}  // namespace

// Compares by length first and then byte by byte, so the match is exact and upper case only.
// Several names can lead to one kind, such as SOLID and TRACE. None means a name that
// ReadEntityRecord treats as structure or as a custom entity.
uint16_t DxfKindOfName(const char* s, int32_t n) {
    auto is = [&](const char* name, int32_t len) { return n == len && std::memcmp(s, name, size_t(len)) == 0; };
    switch (n) {
    case 3:
        if (is("ARC", 3)) return DxfKind::Arc;
        if (is("RAY", 3)) return DxfKind::Ray;
        return DxfKind::None;
    case 4:
        if (is("LINE", 4)) return DxfKind::Line;
        if (is("TEXT", 4)) return DxfKind::Text;
        if (is("MESH", 4)) return DxfKind::SubDMesh;
        return DxfKind::None;
    case 5:
        if (is("POINT", 5)) return DxfKind::Point;
        if (is("MLINE", 5)) return DxfKind::MLine;
        if (is("SOLID", 5)) return DxfKind::Solid;
        if (is("SHAPE", 5)) return DxfKind::Shape;
        if (is("MTEXT", 5)) return DxfKind::MText;
        if (is("HATCH", 5)) return DxfKind::Hatch;
        if (is("IMAGE", 5)) return DxfKind::Image;
        if (is("TRACE", 5)) return DxfKind::Solid;
        if (is("XLINE", 5)) return DxfKind::XLine;
        return DxfKind::None;
    case 6:
        if (is("CIRCLE", 6)) return DxfKind::Circle;
        if (is("SPLINE", 6)) return DxfKind::Spline;
        if (is("INSERT", 6)) return DxfKind::Insert;
        if (is("ATTRIB", 6)) return DxfKind::Attrib;
        if (is("3DFACE", 6)) return DxfKind::Face3D;
        if (is("LEADER", 6)) return DxfKind::Leader;
        return DxfKind::None;
    case 7:
        if (is("ELLIPSE", 7)) return DxfKind::Ellipse;
        if (is("WIPEOUT", 7)) return DxfKind::Image;
        if (is("MLEADER", 7)) return DxfKind::MultiLeader;
        return DxfKind::None;
    case 8:
        if (is("POLYLINE", 8)) return DxfKind::Polyline;
        if (is("VIEWPORT", 8)) return DxfKind::Viewport;
        return DxfKind::None;
    case 9:
        if (is("DIMENSION", 9)) return DxfKind::Dimension;
        if (is("OLE2FRAME", 9)) return DxfKind::OleFrame;
        return DxfKind::None;
    case 10:
        if (is("LWPOLYLINE", 10)) return DxfKind::Polyline;
        if (is("ACAD_TABLE", 10)) return DxfKind::Table;
        return DxfKind::None;
    case 11:
        if (is("MULTILEADER", 11)) return DxfKind::MultiLeader;
        if (is("PDFUNDERLAY", 11) || is("DWFUNDERLAY", 11) || is("DGNUNDERLAY", 11)) return DxfKind::Underlay;
        return DxfKind::None;
    case 13: return is("ARC_DIMENSION", 13) ? DxfKind::ArcDimension : DxfKind::None;
    case 17: return is("ACAD_PROXY_ENTITY", 17) ? DxfKind::Proxy : DxfKind::None;
    default: return DxfKind::None;
    }
}

// Reads one entity and returns true, passing over records that cannot be drawn on the way; false
// means that this call filled no record. It works only in the entities section or inside a block,
// and it expects the reader to stand just before a code 0 group.
bool ReadEntityRecord(DxfReader& r, DxfEntityRecord& rec) {
    const bool inBlock = r.sectionKind == DxfSection::Blocks && r.insideBlock == 1;
    if (r.sectionKind != DxfSection::Entities && !inBlock) return false;
    DxfGroup& g = r.current;
    // Not at the start of a record: the group is put back so that someone else can read it.
    if (Next(r) != 0) {
        r.Rewind();
        return false;
    }
    DxfEntityHeader& h = rec.header;
    // These are the values for groups the file leaves out: colour 256 and line weight -1 stand for
    // "by layer", and a true colour of -1 means none.
    auto clearHeader = [&h] {
        h.kind = DxfKind::None;
        h.layer.clear();
        h.colorIndex = 256;
        h.trueColor = -1;
        h.lineType.clear();
        h.lineTypeScale = 1;
        h.lineWeight = -1;
        h.invisible = false;
        h.paperSpace = false;
        h.handle = 0;
    };
    clearHeader();
    bool result = false;
    while (r.position < r.fileLength) {
        const uint16_t kind = DxfKindOfName(g.text, g.length);
        if (kind != DxfKind::None) {
            // Must be set before the reader runs, since ReadFrame chooses the meaning of its
            // groups by it.
            h.kind = kind;
            ReaderOf(kind, g)(r, rec);
            // A reader that stepped back before the group that ends it
            // leaves the position after that group, the mark before it.
            if (r.position == r.mark && !r.AtEnd()) r.ReadGroup(g);
            result = true;
            break;
        }
        // A record of a type this reader does not know: a custom entity
        // drawn from the proxy graphics it carries, else passed over.
        if (!IsStructureName(g)) {
            // ReadProxy overwrites the current group, so the name is copied first. It is needed
            // afterwards for the record or for the count of what was not drawn.
            std::string name(g.text, size_t(g.length));
            ReadProxy(r, rec);
            if (rec.proxy.whole) {
                rec.proxy.name = std::move(name);
                h.kind = DxfKind::Proxy;
                result = true;
                break;
            }
            // ReadProxy has put this record's layer, colour and handle into the header. Without
            // clearing, the next entity would inherit those it does not set itself.
            clearHeader();
            if (r.facts) r.facts->CountNotDrawn(name.data(), name.size());
        } else {
            if (r.facts) r.facts->CountNotDrawn(g.text, size_t(g.length));
            // The loop reads before it tests, because the current group is itself a code 0 and
            // would end it at once.
            do Next(r);
            while (g.code != 0);
        }
        // A record just passed over may have been the last one. The end mark stays current and is
        // dealt with below.
        if (g.ValueIs("ENDBLK") || g.ValueIs("ENDSEC")) break;
    }
    if (inBlock) {
        if (!(g.code == 0 && g.ValueIs("ENDBLK"))) {
            r.Rewind();
            return result;
        }
        // The block is closed in the same call that delivers its last entity, so the next call
        // finds no open block and returns false. The groups of the ENDBLK itself are then passed.
        r.insideBlock = 0;
        do Next(r);
        while (g.code != 0);
    } else if (g.code != 0) {
        r.Rewind();
        return result;
    }
    if (g.ValueIs("ENDSEC")) {
        // The result may still be true here, for the section's last entity. The end shows in the
        // next call, which returns false because of the changed section.
        r.sectionKind = DxfSection::None;
        return result;
    }
    // Puts the next record's name back, since the next call begins by reading it.
    r.Rewind();
    return result;
}
