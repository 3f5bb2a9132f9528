// Builds small DWG files in memory for the reader's tests. R13 to R2000:
// file header with locators and CRC, header variables, classes, objects and
// the object map, each section with its sentinels and CRC. R2004: the same
// sections, each stored uncompressed as one page of the container (masked
// file header, page map, section map).
#pragma once

#include "dwg/DwgBitStream.h"
#include "dwg/DwgR2004.h"
#include "tests/dwg/DwgBitWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dwgtest {

// PDMODE and PDSIZE of the header WriteHeaderVariables writes.
constexpr int kFixturePointMode = 35;
constexpr double kFixturePointSize = -10;

// Writes the header variables row by row for the writer's release. Every H
// gets the value `firstHandle` + its position among the header's handles;
// the nine table controls get `controls` instead; LTSCALE is `lineTypeScale`,
// PSLTSCALE `paperLineTypeScale`, LWDISPLAY, ENDCAPS and JOINSTYLE (R2000
// on) `lineWeightDisplay`, `endCaps` and `joinStyle`.
inline void WriteHeaderVariables(DwgBitWriter& w, const uint32_t controls[9], uint32_t firstHandle = 0x1000,
                                 double lineTypeScale = 0.5, bool paperLineTypeScale = true,
                                 bool lineWeightDisplay = true, uint32_t endCaps = 0, uint32_t joinStyle = 0) {
    const int32_t rel = w.release;
    const bool r13r14 = rel <= kDwgR14, r2000on = rel >= kDwgR2000, r2004on = rel >= kDwgR2004;
    uint32_t next = firstHandle;
    auto H = [&](int n) { for (int i = 0; i < n; ++i) w.H(5, next++); };
    auto B = [&](int n) { for (int i = 0; i < n; ++i) w.B(i & 1); };
    auto RC = [&](int n) { for (int i = 0; i < n; ++i) w.RC(0x20 + i); };
    auto BS = [&](int n) { for (int i = 0; i < n; ++i) w.BS(300 + i); };
    auto BL = [&](int n) { for (int i = 0; i < n; ++i) w.BL(70000 + i); };
    auto BD = [&](int n) { for (int i = 0; i < n; ++i) w.BD(0.5 + i); };
    auto RD = [&](int n) { for (int i = 0; i < n; ++i) w.RD(-1.5 - i); };
    auto T = [&](int n) { for (int i = 0; i < n; ++i) w.T("v" + std::to_string(i)); };
    auto CMC = [&](int n) { for (int i = 0; i < n; ++i) w.CMC(3); };
    BD(4); T(4); BL(2);
    if (r13r14) BS(1);
    if (!r2004on) H(1);
    B(2);
    if (r13r14) B(1);
    B(5); w.B(paperLineTypeScale); w.B(0);
    if (r13r14) B(1);
    if (r2004on) B(1);
    B(4);
    if (r13r14) B(2);
    B(2);
    if (r13r14) B(1);
    B(3);
    if (r13r14) B(1);
    B(2);
    if (rel == kDwgR13) BS(1);
    if (rel == kDwgR14 || rel == kDwgR2000) BS(1);
    if (r13r14) BS(1);
    BS(4);
    for (int i = 0; i < 2; ++i) {
        BS(1);
        if (r13r14) BS(1);
    }
    if (r2004on) BS(1);
    w.BS(kFixturePointMode);
    if (r13r14) BS(1);
    if (r2004on) BL(3);
    BS(19);
    w.BD(lineTypeScale);
    for (int i = 1; i < 21; ++i) w.BD(i == 7 ? kFixturePointSize : 0.5 + i);
    T(1);
    BL(4);
    if (r2004on) BL(3);
    BL(4);
    CMC(1); H(6);
    if (r2000on) BD(1);
    BD(9); RD(4); BD(10); H(1);
    if (r2000on) { H(1); BS(1); H(1); BD(18); }
    BD(9); RD(4); BD(10); H(1);
    if (r2000on) { H(1); BS(1); H(1); BD(18); T(2); }
    if (r13r14) { B(11); RC(2); B(2); RC(3); B(1); RC(4); BS(6); H(1); }
    BD(9);
    if (r2000on) { B(6); BS(3); }
    BD(8);
    if (r13r14) T(5);
    if (r2000on) { BD(1); B(1); BS(1); B(4); }
    CMC(3);
    if (r2000on) { BS(11); B(2); BS(4); B(1); BS(1); }
    if (r2000on) { H(5); BS(2); }
    for (int i = 0; i < 9; ++i) { w.H(3, controls[i]); ++next; }
    if (!r2004on) H(1);
    H(3);
    if (r2000on) { BS(2); T(2); H(3); }
    if (r2004on) H(2);
    // The flags' bit 0x200 set turns LWDISPLAY off; bits 5 and 6 hold
    // ENDCAPS, 7 and 8 JOINSTYLE.
    if (r2000on) {
        const uint32_t flags = 69648 | (endCaps & 3) << 5 | (joinStyle & 3) << 7 | (lineWeightDisplay ? 0 : 0x200);
        w.BL(flags); BS(1); w.BS(3); H(1); T(2);
    }
    if (r2004on) { RC(6); BS(2); RC(2); T(1); }
    H(5);
    if (rel >= kDwgR14) BS(4);
    w.RS(0x5555);
}

// One object: its data from the type number on, and its own handle.
struct FixtureObject {
    std::vector<uint8_t> data;
    uint32_t handle = 0;
};

struct FixtureClass {
    uint16_t number = 500;
    std::string dxfName;
};

struct DwgFixture {
    int32_t release = kDwgR2000;
    int locatorCount = 5;
    bool preview = false;
    uint16_t codePage = 30;  // the header's code page number (30: ANSI_1252)
    uint32_t controls[9] = {};
    double lineTypeScale = 0.5;  // the header's LTSCALE
    bool paperLineTypeScale = true;  // the header's PSLTSCALE
    bool lineWeightDisplay = true;   // the header's LWDISPLAY (R2000 on)
    uint32_t endCaps = 0, joinStyle = 0;  // the header's ENDCAPS and JOINSTYLE (R2000 on)
    std::vector<FixtureClass> classes;
    std::vector<FixtureObject> objects;
    size_t mapEntriesPerSection = 100;

    // Offsets filled by Build.
    uint32_t headerSeeker = 0, classesSeeker = 0, mapSeeker = 0, mapSize = 0;
    std::vector<uint32_t> objectOffsets;

    std::vector<uint8_t> Build() {
        if (release == kDwgR2004) return BuildR2004();
        std::vector<uint8_t> f;
        const char* version = release == kDwgR13 ? "AC1012" : release == kDwgR14 ? "AC1014" : "AC1015";
        f.assign(version, version + 6);
        f.resize(19, 0);
        f.push_back(uint8_t(codePage)); f.push_back(uint8_t(codePage >> 8));  // code page
        PutRL(f, static_cast<uint32_t>(locatorCount));
        const size_t locatorsAt = f.size();
        f.resize(f.size() + 9 * locatorCount + 2, 0);

        if (preview) {
            f.insert(f.end(), kDwgSentinelPreviewStart, kDwgSentinelPreviewStart + 16);
            for (int i = 0; i < 5; ++i) f.push_back(static_cast<uint8_t>(0xA0 + i));
            f.insert(f.end(), kDwgSentinelPreviewEnd, kDwgSentinelPreviewEnd + 16);
        }
        uint32_t auxSeeker = 0;
        if (locatorCount == 6) {
            auxSeeker = static_cast<uint32_t>(f.size());
            for (int i = 0; i < 123; ++i) f.push_back(static_cast<uint8_t>(i));
        }

        DwgBitWriter header(release);
        WriteHeaderVariables(header, controls, 0x1000, lineTypeScale, paperLineTypeScale, lineWeightDisplay, endCaps,
                             joinStyle);
        headerSeeker = static_cast<uint32_t>(f.size());
        const uint32_t headerSize = PutSection(f, kDwgSentinelHeader, header.bytes);

        DwgBitWriter cls(release);
        for (const FixtureClass& c : classes) {
            cls.BS(c.number);
            cls.BS(0);
            cls.T("app");
            cls.T("Ac" + c.dxfName);
            cls.T(c.dxfName);
            cls.B(0);
            cls.BS(0x1F2);
        }
        classesSeeker = static_cast<uint32_t>(f.size());
        const uint32_t classesSize = PutSection(f, kDwgSentinelClasses, cls.bytes);

        AppendObjects(f);

        mapSeeker = static_cast<uint32_t>(f.size());
        AppendObjectMap(f);
        mapSize = static_cast<uint32_t>(f.size()) - mapSeeker;

        uint8_t* loc = f.data() + locatorsAt;
        PutLocator(loc, 0, headerSeeker, headerSize);
        PutLocator(loc + 9, 1, classesSeeker, classesSize);
        PutLocator(loc + 18, 2, mapSeeker, mapSize);
        for (int n = 3; n < locatorCount; ++n)
            PutLocator(loc + 9 * n, n, n == 5 ? auxSeeker : 0, n == 5 ? 123 : 0);
        const size_t crcAt = locatorsAt + 9 * locatorCount;
        const uint16_t crc = DwgCrc16(f.data(), crcAt);
        f[crcAt] = static_cast<uint8_t>(crc);
        f[crcAt + 1] = static_cast<uint8_t>(crc >> 8);
        return f;
    }

    // Each object (its MS size, data and CRC) appended to `out`, its offset
    // in `out` kept in objectOffsets.
    void AppendObjects(std::vector<uint8_t>& out) {
        objectOffsets.clear();
        for (const FixtureObject& o : objects) {
            objectOffsets.push_back(static_cast<uint32_t>(out.size()));
            DwgBitWriter ms;
            ms.MS(static_cast<uint32_t>(o.data.size()));
            out.insert(out.end(), ms.bytes.begin(), ms.bytes.end());
            out.insert(out.end(), o.data.begin(), o.data.end());
            const uint16_t crc = DwgCrc16(o.data.data(), o.data.size());
            out.push_back(static_cast<uint8_t>(crc >> 8));
            out.push_back(static_cast<uint8_t>(crc));
        }
    }

    // The object map of objectOffsets, mapEntriesPerSection entries a
    // section, then the closing section of size 2.
    void AppendObjectMap(std::vector<uint8_t>& out) const {
        size_t i = 0;
        do {
            DwgBitWriter entries;
            uint32_t lastHandle = 0, lastOffset = 0;
            for (size_t n = 0; n < mapEntriesPerSection && i < objects.size(); ++n, ++i) {
                entries.MC(static_cast<int32_t>(objects[i].handle - lastHandle));
                entries.MC(static_cast<int32_t>(objectOffsets[i] - lastOffset));
                lastHandle = objects[i].handle;
                lastOffset = objectOffsets[i];
            }
            PutMapSection(out, entries.bytes);
        } while (i < objects.size());
        PutMapSection(out, {});
    }

    // The R2004 form: objects at offsets of the objects section, the map's
    // offsets relative to it; no preview and no auxiliary header.
    std::vector<uint8_t> BuildR2004() {
        DwgBitWriter header(release);
        WriteHeaderVariables(header, controls, 0x1000, lineTypeScale, paperLineTypeScale, lineWeightDisplay, endCaps,
                             joinStyle);
        std::vector<uint8_t> headerSection(kDwgSentinelHeader, kDwgSentinelHeader + 16);
        PutRL(headerSection, static_cast<uint32_t>(header.bytes.size()));
        headerSection.insert(headerSection.end(), header.bytes.begin(), header.bytes.end());

        DwgBitWriter cls(release);
        cls.BS(classes.empty() ? 0 : classes.back().number);
        cls.RC(0);
        cls.RC(0);
        cls.B(1);
        for (const FixtureClass& c : classes) {
            cls.BS(c.number);
            cls.BS(0);
            cls.T("app");
            cls.T("Ac" + c.dxfName);
            cls.T(c.dxfName);
            cls.B(0);
            cls.BS(0x1F2);
            for (int i = 0; i < 5; ++i) cls.BL(0);
        }
        std::vector<uint8_t> classesSection(kDwgSentinelClasses, kDwgSentinelClasses + 16);
        PutRL(classesSection, static_cast<uint32_t>(cls.bytes.size()));
        classesSection.insert(classesSection.end(), cls.bytes.begin(), cls.bytes.end());

        std::vector<uint8_t> objectsSection;
        AppendObjects(objectsSection);
        std::vector<uint8_t> mapSection;
        AppendObjectMap(mapSection);

        // Pages in file order: 1 page map, 2 section map, then one data page
        // per section; the page map lists them all, itself first.
        const struct {
            uint32_t id;
            const std::vector<uint8_t>* data;
        } sections[] = {{R2004Section::Header, &headerSection},
                        {R2004Section::Classes, &classesSection},
                        {R2004Section::ObjectMap, &mapSection},
                        {R2004Section::Objects, &objectsSection}};
        std::vector<std::vector<uint8_t>> dataPages;
        std::vector<uint8_t> sectionMap(20, 0);
        PutLE32(sectionMap, 0, 4);
        for (size_t k = 0; k < 4; ++k) {
            const std::vector<uint8_t>& d = *sections[k].data;
            const uint32_t pageSize = static_cast<uint32_t>(d.size() < 4 ? 4 : d.size());
            std::vector<uint8_t> rec(96 + 16, 0);
            PutLE32(rec, 0, static_cast<uint32_t>(d.size()));
            PutLE32(rec, 8, 1);  // one page
            PutLE32(rec, 12, pageSize);
            PutLE32(rec, 20, 2);
            PutLE32(rec, 24, sections[k].id);
            std::memcpy(rec.data() + 32, "AcDb:Fixture", 12);
            PutLE32(rec, 96, static_cast<uint32_t>(3 + k));  // its page number
            sectionMap.insert(sectionMap.end(), rec.begin(), rec.end());
            std::vector<uint8_t> padded = d;
            padded.resize(pageSize, 0);
            dataPages.push_back(Stored(padded));
        }
        const std::vector<uint8_t> sectionMapPage = SystemPage(sectionMap);
        // The page map's own size does not depend on the values it lists.
        const size_t pageCount = 2 + dataPages.size();
        const size_t pageMapSize = SystemPage(std::vector<uint8_t>(8 * pageCount, 0)).size();
        std::vector<uint8_t> pageMap;
        uint32_t address = 0x100;
        std::vector<uint32_t> addresses;
        auto list = [&](uint32_t number, size_t size) {
            PutLE32(pageMap, pageMap.size(), number);
            PutLE32(pageMap, pageMap.size(), static_cast<uint32_t>(size));
            addresses.push_back(address);
            address += static_cast<uint32_t>(size);
        };
        list(1, pageMapSize);
        list(2, sectionMapPage.size());
        for (size_t k = 0; k < dataPages.size(); ++k) list(static_cast<uint32_t>(3 + k), 32 + dataPages[k].size());

        std::vector<uint8_t> f(0x100, 0);
        std::memcpy(f.data(), "AC1018", 6);
        f[19] = uint8_t(codePage);  // code page
        f[20] = uint8_t(codePage >> 8);
        uint8_t fileHeader[108] = {};
        fileHeader[0x5C] = 2;  // the section map is page 2; the page map is at 0x100
        R2004UnmaskHeader(fileHeader, f.data() + 0x80, sizeof fileHeader);
        const std::vector<uint8_t> pageMapPage = SystemPage(pageMap);
        f.insert(f.end(), pageMapPage.begin(), pageMapPage.end());
        f.insert(f.end(), sectionMapPage.begin(), sectionMapPage.end());
        for (size_t k = 0; k < dataPages.size(); ++k) {
            const uint32_t at = addresses[2 + k];
            const uint32_t mask = at ^ 0x4164536Bu;
            std::vector<uint8_t> head(32, 0);
            for (size_t q = 0; q < 32; q += 4) PutLE32(head, q, mask);
            PutLE32(head, 8, static_cast<uint32_t>(dataPages[k].size()) ^ mask);
            f.insert(f.end(), head.begin(), head.end());
            f.insert(f.end(), dataPages[k].begin(), dataPages[k].end());
        }
        return f;
    }

    static void PutLE32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
        if (v.size() < at + 4) v.resize(at + 4);
        for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
    }
    // One literal run of `data` and the end opcode (at least four bytes).
    static std::vector<uint8_t> Stored(const std::vector<uint8_t>& data) {
        std::vector<uint8_t> s;
        const size_t n = data.size();
        if (n <= 18) {
            s.push_back(static_cast<uint8_t>(n - 3));
        } else {
            s.push_back(0);
            size_t rest = n - 3 - 0x0F;
            while (rest > 0xFF) {
                s.push_back(0);
                rest -= 0xFF;
            }
            s.push_back(static_cast<uint8_t>(rest));
        }
        s.insert(s.end(), data.begin(), data.end());
        s.push_back(0x11);
        return s;
    }
    // A system page: 20-byte header with the sizes, then the stored data.
    static std::vector<uint8_t> SystemPage(const std::vector<uint8_t>& data) {
        const std::vector<uint8_t> c = Stored(data);
        std::vector<uint8_t> p(20 + c.size(), 0);
        PutLE32(p, 0, 0x41630E3B);
        PutLE32(p, 4, static_cast<uint32_t>(data.size()));
        PutLE32(p, 8, static_cast<uint32_t>(c.size()));
        PutLE32(p, 12, 2);
        std::copy(c.begin(), c.end(), p.begin() + 20);
        return p;
    }

    static void PutRL(std::vector<uint8_t>& f, uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    static void PutLocator(uint8_t* p, int number, uint32_t seeker, uint32_t size) {
        p[0] = static_cast<uint8_t>(number);
        for (int i = 0; i < 4; ++i) p[1 + i] = static_cast<uint8_t>(seeker >> (8 * i));
        for (int i = 0; i < 4; ++i) p[5 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    // Sentinel, RL size, data, CRC (little-endian), closing bytes; returns
    // the section's size as its locator gives it.
    static uint32_t PutSection(std::vector<uint8_t>& f, const uint8_t sentinel[16], const std::vector<uint8_t>& data) {
        const size_t start = f.size();
        f.insert(f.end(), sentinel, sentinel + 16);
        PutRL(f, static_cast<uint32_t>(data.size()));
        f.insert(f.end(), data.begin(), data.end());
        const uint16_t crc = DwgCrc16(f.data() + start + 16, 4 + data.size());
        f.push_back(static_cast<uint8_t>(crc));
        f.push_back(static_cast<uint8_t>(crc >> 8));
        for (int i = 0; i < 16; ++i) f.push_back(static_cast<uint8_t>(~sentinel[i]));
        return static_cast<uint32_t>(f.size() - start);
    }
    // Big-endian size (counting itself), the entries, big-endian CRC.
    static void PutMapSection(std::vector<uint8_t>& f, const std::vector<uint8_t>& entries) {
        const size_t start = f.size();
        const size_t size = entries.size() + 2;
        f.push_back(static_cast<uint8_t>(size >> 8));
        f.push_back(static_cast<uint8_t>(size));
        f.insert(f.end(), entries.begin(), entries.end());
        const uint16_t crc = DwgCrc16(f.data() + start, size);
        f.push_back(static_cast<uint8_t>(crc >> 8));
        f.push_back(static_cast<uint8_t>(crc));
    }
};

// Entity common data of a minimal entity of the writer's release: no
// extended data or graphic, model space, no reactors, no links, by-layer
// colour, line type by layer (or, with `ownLineType`, a line type reference
// after the layer's) and plot style flags 0.
inline void WriteEntityCommon(DwgBitWriter& w, uint32_t handle, unsigned entityMode = 2, bool ownLineType = false) {
    if (w.release >= kDwgR2000) w.RL(0);
    w.H(0, handle);
    w.BS(0);  // no extended data
    w.B(0);   // no graphic
    if (w.release <= kDwgR14) w.RL(0);
    w.BB(entityMode);
    w.BL(0);
    if (w.release >= kDwgR2004) w.B(1);
    if (w.release <= kDwgR14) w.B(ownLineType ? 0 : 1);  // line type by layer
    w.B(1);                                              // no links
    if (w.release >= kDwgR2004) w.B(0);
    else w.BS(256);
    w.BD(1.0);
    if (w.release >= kDwgR2000) { w.BB(ownLineType ? 3 : 0); w.BB(0); }
    w.BS(0);
    if (w.release >= kDwgR2000) w.RC(0x1D);
}

// Object common data: handle, no extended data, `reactors` reactors.
inline void WriteObjectCommon(DwgBitWriter& w, uint32_t handle, uint32_t reactors = 0) {
    if (w.release >= kDwgR2000) w.RL(0);
    w.H(0, handle);
    w.BS(0);
    if (w.release <= kDwgR14) w.RL(0);
    w.BL(reactors);
    if (w.release >= kDwgR2004) w.B(1);
}

}  // namespace dwgtest
