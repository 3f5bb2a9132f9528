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

}  // namespace hostile
