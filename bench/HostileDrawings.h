// Generators of hostile drawings: files written to cost far more than their
// size, used by bench_hostile and by the tests that check each is bounded.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hostile {

inline void PutLE(std::vector<uint8_t>& v, size_t at, uint64_t value, int bytes) {
    if (v.size() < at + size_t(bytes)) v.resize(at + size_t(bytes), 0);
    for (int k = 0; k < bytes; ++k) v[at + size_t(k)] = uint8_t(value >> (8 * k));
}

// One section of an R2007 file: its name, the data size it claims, and its
// one page: the bytes stored in it and the size they claim to unpack to
// (bytes stored uncompressed when that is their own size).
struct R2007SectionSpec {
    std::string name;
    uint64_t claimedSize;
    std::vector<uint8_t> stored;
    uint64_t pageClaim;
};

// An R2007 file (Reed-Solomon words with zero parity, system pages stored
// uncompressed) holding `sections`, padded with zeros to `padTo` bytes.
inline std::vector<uint8_t> R2007File(const std::vector<R2007SectionSpec>& sections, size_t padTo) {
    // Pages from 0x480: 1 the page map, 2 the section map, 3 on the data.
    auto systemWords = [](const std::vector<uint8_t>& data) {
        const size_t aligned = (data.size() + 7) & ~size_t(7);
        const size_t blocks = (aligned + 238) / 239;
        std::vector<uint8_t> raw(blocks * 255, 0);
        for (size_t b = 0; b < blocks; ++b)
            for (size_t j = 0; j < 239; ++j)
                if (b * 239 + j < data.size()) raw[blocks * j + b] = data[b * 239 + j];
        return raw;
    };
    auto dataWords = [](const std::vector<uint8_t>& data) {
        const size_t aligned = (data.size() + 7) & ~size_t(7);
        const size_t blocks = (aligned + 250) / 251;
        std::vector<uint8_t> raw(blocks * 255, 0);
        std::copy(data.begin(), data.end(), raw.begin());  // plain blocks (encoding 1)
        return raw;
    };
    std::vector<std::vector<uint8_t>> dataPages;
    for (const R2007SectionSpec& s : sections) dataPages.push_back(dataWords(s.stored));

    std::vector<uint8_t> sectionMap;
    for (size_t i = 0; i < sections.size(); ++i) {
        const R2007SectionSpec& s = sections[i];
        const size_t at = sectionMap.size();
        PutLE(sectionMap, at, s.claimedSize, 8);
        PutLE(sectionMap, at + 8, 0x7400, 8);
        PutLE(sectionMap, at + 32, 2 * (s.name.size() + 1), 8);
        PutLE(sectionMap, at + 48, 1, 8);
        PutLE(sectionMap, at + 56, 1, 8);
        for (size_t k = 0; k <= s.name.size(); ++k)
            PutLE(sectionMap, at + 64 + 2 * k, k < s.name.size() ? uint8_t(s.name[k]) : 0, 2);
        const size_t page = sectionMap.size();
        PutLE(sectionMap, page + 8, dataPages[i].size(), 8);
        PutLE(sectionMap, page + 16, 3 + i, 8);
        PutLE(sectionMap, page + 24, s.pageClaim, 8);
        PutLE(sectionMap, page + 32, s.stored.size(), 8);
        PutLE(sectionMap, page + 48, 0, 8);
    }
    const std::vector<uint8_t> sectionWords = systemWords(sectionMap);

    // The page map's own size depends on its entry count only.
    const size_t pageCount = 2 + sections.size();
    const size_t pageMapWords = systemWords(std::vector<uint8_t>(16 * pageCount)).size();
    std::vector<uint8_t> pageMap;
    PutLE(pageMap, 0, pageMapWords, 8);
    PutLE(pageMap, 8, 1, 8);
    PutLE(pageMap, 16, sectionWords.size(), 8);
    PutLE(pageMap, 24, 2, 8);
    for (size_t i = 0; i < dataPages.size(); ++i) {
        PutLE(pageMap, 32 + 16 * i, dataPages[i].size(), 8);
        PutLE(pageMap, 40 + 16 * i, 3 + i, 8);
    }

    std::vector<uint8_t> header;  // the 0x110 bytes of the file header
    PutLE(header, 0x110 - 8, 0, 8);
    PutLE(header, 3 * 8, 1, 8);                     // page map copies
    PutLE(header, 7 * 8, 0, 8);                     // page map at 0x480
    PutLE(header, 10 * 8, pageMap.size(), 8);       // stored
    PutLE(header, 11 * 8, pageMap.size(), 8);       // its size
    PutLE(header, 22 * 8, sectionMap.size(), 8);    // stored
    PutLE(header, 24 * 8, 2, 8);                    // section map page id
    PutLE(header, 25 * 8, sectionMap.size(), 8);    // its size
    PutLE(header, 27 * 8, 1, 8);                    // section map copies
    std::vector<uint8_t> headerData(3 * 239, 0);
    PutLE(headerData, 0x18, uint32_t(-int32_t(header.size())), 4);  // stored uncompressed
    std::copy(header.begin(), header.end(), headerData.begin() + 0x20);

    std::vector<uint8_t> file(0x480, 0);
    const char version[] = "AC1021";
    std::copy(version, version + 6, file.begin());
    for (size_t b = 0; b < 3; ++b)
        for (size_t j = 0; j < 239; ++j) file[0x80 + 3 * j + b] = headerData[b * 239 + j];
    const std::vector<uint8_t> pageMapRaw = systemWords(pageMap);
    file.insert(file.end(), pageMapRaw.begin(), pageMapRaw.end());
    file.insert(file.end(), sectionWords.begin(), sectionWords.end());
    for (const auto& p : dataPages) file.insert(file.end(), p.begin(), p.end());
    if (file.size() < padTo) file.resize(padTo, 0);
    return file;
}

// R21 compressed bytes that unpack to 8 literal bytes and then 256 more
// copied from the last of them: 14 bytes making 264.
inline std::vector<uint8_t> R21Run() {
    return {0x00, 'p', 'l', 'o', 't', 'v', 'a', 'n', 'e', 0x28, 0x00, 0x00, 0x00, 0x00};
}

// The R2007 file whose four sections each claim 1 GiB while their pages
// hold a few bytes, padded to 17 MB so that the file's size would allow
// such sections.
inline std::vector<uint8_t> R2007SectionClaims() {
    std::vector<R2007SectionSpec> s;
    for (const char* name : {"AcDb:Classes", "AcDb:Header", "AcDb:AcDbObjects", "AcDb:Handles"})
        s.push_back({name, uint64_t(1) << 30, R21Run(), 264});
    return R2007File(s, 17u << 20);
}

// The R2007 file whose one objects page claims 1 GiB from 14 bytes.
inline std::vector<uint8_t> R2007PageClaim() {
    std::vector<R2007SectionSpec> s;
    s.push_back({"AcDb:AcDbObjects", uint64_t(1) << 30, R21Run(), uint64_t(1) << 30});
    return R2007File(s, 17u << 20);
}

// DXF: one block of a line, inserted as a 32767 x 32767 array (MINSERT).
inline std::string MInsertOfLine() {
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nL\n70\n0\n10\n0\n20\n0\n30\n0\n3\nL\n"
           "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n30\n0\n"
           "70\n32767\n71\n32767\n44\n2\n45\n2\n0\nENDSEC\n0\nEOF\n";
}

// DXF: a spline of degree 1000 over two control points, which no curve fits.
inline std::string Degree1000Spline() {
    std::string s = "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n8\n71\n1000\n72\n1002\n73\n2\n";
    for (int k = 0; k < 1002; ++k) s += k < 501 ? "40\n0\n" : "40\n1\n";
    s += "10\n0\n20\n0\n30\n0\n10\n10\n20\n5\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n";
    return s + "0\nENDSEC\n0\nEOF\n";
}

// DXF: one MTEXT of `bytes` characters of words with a paragraph break
// every 5,000 or so, in the 250-character pieces of group 3 with the last in
// group 1, wrapped at a width that makes the text about as high as wide.
inline std::string LongMText(size_t bytes) {
    std::string text;
    text.reserve(bytes + 16);
    const char* words[] = {"plot ", "vane ", "drawing ", "text ", "layout "};
    for (size_t k = 0; text.size() < bytes; ++k) text += k % 800 == 799 ? "\\P" : words[(k * 7) % 5];
    text.resize(bytes);
    while (!text.empty() && text.back() == '\\') text.back() = 'x';
    char head[160];
    std::snprintf(head, sizeof head,
                  "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2.5\n41\n%.0f\n71\n1\n",
                  2.5 * std::sqrt(double(bytes)));
    std::string s = head;
    size_t at = 0;
    while (text.size() - at > 250) {
        // A piece does not end inside an escape.
        size_t n = 250;
        while (n > 1 && text[at + n - 1] == '\\') --n;
        s += "3\n" + text.substr(at, n) + "\n";
        at += n;
    }
    s += "1\n" + text.substr(at) + "\n";
    return s + "0\nENDSEC\n0\nEOF\n";
}

// DXF: a square hatch from (0, 0) to (size, size) in the 45-degree pattern
// of dashed lines `spacing` apart.
inline std::string PatternHatch(double size, double spacing) {
    char b[768];
    std::snprintf(b, sizeof b,
                  "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nANSI31\n70\n0\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n"
                  "93\n4\n10\n0\n20\n0\n10\n%g\n20\n0\n10\n%g\n20\n%g\n10\n0\n20\n%g\n97\n0\n75\n0\n76\n1\n"
                  "52\n0\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n%g\n46\n%g\n79\n2\n49\n%g\n49\n%g\n98\n0\n",
                  size, size, size, size, -spacing / 1.41421356, spacing / 1.41421356, 4 * spacing, -spacing);
    return b;
}

// DXF: blocks nested `levels` deep, each holding `fan` references to the one
// below (offset a little), the innermost holding `inner`; the drawing holds
// one reference to the outermost. `tables` goes before the blocks.
inline std::string BlockFan(const std::string& tables, const std::string& inner, int levels, int fan) {
    std::string f = tables + "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB0\n70\n0\n10\n0\n20\n0\n30\n0\n3\nB0\n" +
                    inner + "0\nENDBLK\n8\n0\n";
    for (int k = 1; k <= levels; ++k) {
        const std::string name = "B" + std::to_string(k);
        f += "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n";
        for (int j = 0; j < fan; ++j) {
            char b[160];
            std::snprintf(b, sizeof b, "0\nINSERT\n8\n0\n2\nB%d\n10\n%g\n20\n%g\n30\n0\n", k - 1, j * 0.5, j * 0.3);
            f += b;
        }
        f += "0\nENDBLK\n8\n0\n";
    }
    return f + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB" + std::to_string(levels) +
           "\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";
}

// A million pattern hatches through six levels of ten references.
inline std::string PatternHatchFan() { return BlockFan("", PatternHatch(10, 0.1), 6, 10); }

// A million dashed lines through six levels of ten references.
inline std::string DashedLineFan() {
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n"
        "73\n2\n40\n0.15\n49\n0.1\n74\n0\n49\n-0.05\n74\n0\n0\nENDTAB\n0\nENDSEC\n";
    return BlockFan(tables, "0\nLINE\n8\n0\n6\nDASHED\n10\n0\n20\n0\n30\n0\n11\n10\n21\n7\n31\n0\n", 6, 10);
}

// One block of one pattern hatch inserted as a 32767 x 32767 array.
inline std::string MInsertOfPatternHatch() {
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nH\n70\n0\n10\n0\n20\n0\n30\n0\n3\nH\n" + PatternHatch(1, 0.05) +
           "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nH\n10\n0\n20\n0\n30\n0\n"
           "70\n32767\n71\n32767\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

// DXF: a drawing built as a plan sheet is (a title block of lines and
// texts, layers, a dashed line type, blocks of doors, windows and labels
// placed in rooms, rooms on floors, floors in buildings), as a fuzzer's
// mutations leave one: reference counts and array counts swollen where the
// mutation hit, so that its blocks fan out to millions of entities of every
// kind (arcs, dashed lines, polylines, pattern hatches, texts, multi-line
// texts). `variant` 0: the references of floors and buildings multiplied
// (the rooms' doors as a 60 x 40 array); 1: array counts of rooms and
// windows mutated to hundreds.
inline std::string MutatedPlanSheet(int variant) {
    auto num = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return std::string(b);
    };
    auto line = [&](double x0, double y0, double x1, double y1, const char* layer, bool dashed = false) {
        return "0\nLINE\n8\n" + std::string(layer) + (dashed ? "\n6\nHIDDEN" : "") + "\n10\n" + num(x0) + "\n20\n" +
               num(y0) + "\n30\n0\n11\n" + num(x1) + "\n21\n" + num(y1) + "\n31\n0\n";
    };
    auto text = [&](double x, double y, double h, const std::string& t, const char* layer) {
        return "0\nTEXT\n8\n" + std::string(layer) + "\n10\n" + num(x) + "\n20\n" + num(y) + "\n30\n0\n40\n" + num(h) +
               "\n1\n" + t + "\n";
    };
    auto insert = [&](const std::string& block, double x, double y, int columns = 1, int rows = 1, double dx = 0,
                      double dy = 0, double angle = 0) {
        std::string s = "0\nINSERT\n8\n0\n2\n" + block + "\n10\n" + num(x) + "\n20\n" + num(y) + "\n30\n0\n";
        if (angle != 0) s += "50\n" + num(angle) + "\n";
        if (columns > 1 || rows > 1)
            s += "70\n" + std::to_string(columns) + "\n71\n" + std::to_string(rows) + "\n44\n" + num(dx) + "\n45\n" +
                 num(dy) + "\n";
        return s;
    };
    auto block = [](const std::string& name, const std::string& body) {
        return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" + body +
               "0\nENDBLK\n8\n0\n";
    };
    std::string f =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nHIDDEN\n70\n0\n3\n__ __\n72\n65\n73\n2\n"
        "40\n150\n49\n100\n74\n0\n49\n-50\n74\n0\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n70\n4\n"
        "0\nLAYER\n2\nWALLS\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nLAYER\n2\nDOORS\n70\n0\n62\n3\n6\nCONTINUOUS\n"
        "0\nLAYER\n2\nTEXT\n70\n0\n62\n2\n6\nCONTINUOUS\n0\nLAYER\n2\nHATCH\n70\n0\n62\n8\n6\nCONTINUOUS\n"
        "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
    // A door: its leaf, its swing and the hidden line of its opening.
    f += block("DOOR", line(0, 0, 0, 900, "DOORS") +
                           "0\nARC\n8\nDOORS\n10\n0\n20\n0\n30\n0\n40\n900\n50\n0\n51\n90\n" +
                           line(0, 0, 900, 0, "DOORS", true));
    // A window: its frame as a polyline, the glass, a pattern hatch of the sill.
    f += block("WINDOW",
               "0\nLWPOLYLINE\n8\nWALLS\n90\n4\n70\n1\n10\n0\n20\n0\n10\n1200\n20\n0\n10\n1200\n20\n200\n10\n0\n20\n200\n" +
                   line(0, 100, 1200, 100, "WALLS") +
                   "0\nHATCH\n8\nHATCH\n10\n0\n20\n0\n30\n0\n2\nANSI31\n70\n0\n71\n0\n91\n1\n92\n2\n72\n0\n73\n1\n"
                   "93\n4\n10\n0\n20\n0\n10\n1200\n20\n0\n10\n1200\n20\n60\n10\n0\n20\n60\n97\n0\n75\n0\n76\n1\n"
                   "52\n0\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-2.2\n46\n2.2\n79\n0\n98\n0\n");
    // A label: the room's name and its notes.
    f += block("LABEL", text(0, 0, 250, "OFFICE 1.02", "TEXT") +
                            "0\nMTEXT\n8\nTEXT\n10\n0\n20\n-400\n30\n0\n40\n120\n41\n3000\n71\n1\n"
                            "1\nFloor: carpet\\PWalls: painted plaster\\PCeiling: suspended, 2.70 m\n");
    // A room: its walls, doors, windows and label.
    std::string room = "0\nLWPOLYLINE\n8\nWALLS\n90\n4\n70\n1\n10\n0\n20\n0\n10\n6000\n20\n0\n10\n6000\n20\n5000\n"
                       "10\n0\n20\n5000\n";
    room += variant == 0 ? insert("DOOR", 500, 0, 60, 40, 10, 10) : insert("DOOR", 500, 0);
    room += insert("WINDOW", 1000, 5000, variant == 1 ? 300 : 3, variant == 1 ? 200 : 1, 1500, 1);
    room += insert("LABEL", 2000, 2500);
    f += block("ROOM", room);
    // A floor of rooms, a building of floors.
    std::string floor;
    const int rooms = variant == 0 ? 40 : 8;
    for (int r = 0; r < rooms; ++r) floor += insert("ROOM", (r % 8) * 6000, (r / 8) * 5000);
    f += block("FLOOR", floor);
    std::string building;
    const int floors = variant == 0 ? 30 : 2;
    for (int k = 0; k < floors; ++k) building += insert("FLOOR", k * 200, k * 200);
    f += block("BUILDING", building);
    f += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    // The sheet: a border, a title block and its texts, the buildings.
    f += line(-5000, -8000, 150000, -8000, "WALLS") + line(150000, -8000, 150000, 60000, "WALLS") +
         line(150000, 60000, -5000, 60000, "WALLS") + line(-5000, 60000, -5000, -8000, "WALLS");
    for (int k = 0; k < 6; ++k) f += line(100000, -8000 + k * 1000, 150000, -8000 + k * 1000, "WALLS");
    f += text(101000, -7500, 500, "PROJECT: OFFICE BUILDING", "TEXT") + text(101000, -6500, 500, "SHEET A-101", "TEXT");
    f += insert("BUILDING", 0, 0) + insert("BUILDING", 50000, 0, 1, 1, 0, 0, 5) + insert("BUILDING", 100000, 0);
    return f + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace hostile
