// The ENTITIES section read in parts on several threads gives what one
// thread reads, for every form of file and every way a file can be bad:
// the same result, the same entities in the same order, the same dash
// patterns, paper space, notes and file facts. The parts are made tiny so
// that their cuts fall everywhere, inside records and values too.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfBinaryGroup.h"
#include "dxf/DxfFileFacts.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlock.h"
#include "entities/mmText.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace dxftest;

namespace {

using GroupList = std::vector<std::pair<int, std::string>>;

void Add(GroupList& g, std::initializer_list<std::pair<int, std::string>> more) { g.insert(g.end(), more); }

// A drawing of every kind of record the split meets: plain records that
// convert apart, texts (plain, with codes, with a byte above 127), an MTEXT,
// dashed lines whose scales add patterns as the file goes on, paper space,
// records no reader knows, points on layers the table lacks, a POLYLINE
// with its VERTEX records, references with attributes, a value longer than
// a line and an invisible line.
GroupList Drawing(int repeats) {
    GroupList g;
    Add(g, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    Add(g, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "DASHED"}, {70, "0"},
            {3, "Dashed"}, {72, "65"}, {73, "2"}, {40, "0.75"}, {49, "0.5"}, {49, "-0.25"}, {0, "ENDTAB"},
            {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "L1"}, {70, "0"}, {62, "3"}, {6, "DASHED"},
            {0, "LAYER"}, {2, "OFF"}, {70, "0"}, {62, "-5"}, {6, "CONTINUOUS"}, {0, "ENDTAB"}, {0, "ENDSEC"}});
    Add(g, {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {70, "2"}, {10, "0"}, {20, "0"},
            {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ATTDEF"}, {8, "0"}, {2, "TAG"},
            {0, "ENDBLK"}, {0, "ENDSEC"}});
    Add(g, {{0, "SECTION"}, {2, "ENTITIES"}});
    for (int i = 0; i < repeats; ++i) {
        const std::string n = std::to_string(i), x = std::to_string(i * 1.25), y = std::to_string(i % 17 - 3.5);
        Add(g, {{0, "LINE"}, {5, "A" + n}, {8, "L1"}, {62, std::to_string(1 + i % 200)}, {10, x}, {20, y},
                {30, "0.0"}, {11, x + "5"}, {21, y}, {31, "0.0"}});
        Add(g, {{0, "CIRCLE"}, {8, "OFF"}, {10, x}, {20, y}, {40, "0." + n}});
        // Layers the table lacks, made as they come.
        Add(g, {{0, "POINT"}, {8, "MISSING" + std::to_string(i % 7)}, {10, x}, {20, y}});
        Add(g, {{0, "ARC"}, {8, "0"}, {10, y}, {20, x}, {40, "2"}, {50, n}, {51, "270"}});
        Add(g, {{0, "LWPOLYLINE"}, {8, "L1"}, {90, "3"}, {70, "1"}, {10, x}, {20, "0"}, {42, "0.5"}, {10, "1"},
                {20, y}, {10, "0"}, {20, "0"}});
        Add(g, {{0, "TEXT"}, {8, "0"}, {10, x}, {20, y}, {40, "2.5"}, {1, "T" + n}});
        Add(g, {{0, "TEXT"}, {8, "0"}, {10, y}, {20, x}, {40, "1"}, {1, "%%c" + n + " caf\xE9"}});
        // New dash patterns as the file goes on: every scale is new.
        Add(g, {{0, "LINE"}, {8, "0"}, {6, "DASHED"}, {48, std::to_string(1 + i)}, {10, "0"}, {20, "0"},
                {11, x}, {21, "9"}});
        if (i % 3 == 0) {
            Add(g, {{0, "MTEXT"}, {8, "0"}, {10, x}, {20, y}, {40, "1"}, {1, "\\Pline " + n}});
            Add(g, {{0, "LINE"}, {67, "1"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, n}, {21, "1"}});
            Add(g, {{0, "MYTHING"}, {8, "0"}, {10, "0"}, {0, "ACAD_UNKNOWN"}, {1, "0"}});
        }
        if (i % 4 == 1) {
            Add(g, {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}, {0, "VERTEX"}, {8, "0"}, {10, x}, {20, "1"},
                    {0, "VERTEX"}, {8, "0"}, {10, "2"}, {20, y}, {0, "SEQEND"}, {8, "0"}});
            Add(g, {{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "B"}, {10, x}, {20, y}, {0, "ATTRIB"}, {8, "0"},
                    {10, x}, {20, y}, {40, "1"}, {1, "value " + n}, {2, "TAG"}, {0, "SEQEND"}, {8, "0"}});
            Add(g, {{0, "TEXT"}, {8, "0"}, {10, x}, {20, y}, {40, "1"}, {1, std::string(300, char('a' + i % 26))}});
            Add(g, {{0, "LINE"}, {60, "1"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
        }
    }
    Add(g, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {0, "ENDSEC"}, {0, "EOF"}});
    return g;
}

std::string Text(const GroupList& groups, const char* end) {
    std::string out;
    for (const auto& g : groups) out += std::to_string(g.first) + end + g.second + end;
    return out;
}

std::string Binary(const GroupList& groups) {
    std::string out(kDxfBinarySentinel, size_t(kDxfBinarySentinelLength));
    auto little = [&out](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    for (const auto& g : groups) {
        little(uint16_t(g.first), 2);
        switch (DxfBinaryTypeOfCode(g.first)) {
        case DxfBinaryType::Double: {
            const double v = std::strtod(g.second.c_str(), nullptr);
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            little(bits, 8);
            break;
        }
        case DxfBinaryType::Int8: little(uint64_t(std::atoll(g.second.c_str())), 1); break;
        case DxfBinaryType::Int16: little(uint64_t(std::atoll(g.second.c_str())), 2); break;
        case DxfBinaryType::Int32: little(uint64_t(std::atoll(g.second.c_str())), 4); break;
        case DxfBinaryType::Int64: little(uint64_t(std::atoll(g.second.c_str())), 8); break;
        default: out += g.second; out += '\0'; break;
        }
    }
    return out;
}

struct Read {
    bool ok = false;
    DrawingDatabase db;
    DxfFileFacts facts;
    int32_t parts = 0;
};

void ReadWith(Read& out, const std::string& path, unsigned threads, int64_t leadBytes) {
    out.db.ResetDrawing(false, false);
    DxfReadOptions options;
    options.threads = threads;
    options.minPartBytes = 512;
    options.leadBytes = leadBytes;
    options.partsTaken = &out.parts;
    out.ok = ReadDxfFile(out.db, std::filesystem::path(path).wstring(), &out.facts, options);
}

void ExpectSameEntity(const mmObject& a, const mmObject& b, const std::string& where) {
    ASSERT_EQ(a.type, b.type) << where;
    EXPECT_EQ(a.layer, b.layer) << where;
    EXPECT_EQ(a.rgb, b.rgb) << where;
    EXPECT_EQ(a.colorIndex, b.colorIndex) << where;
    EXPECT_EQ(a.linePattern, b.linePattern) << where;
    EXPECT_EQ(a.lineWidth, b.lineWidth) << where;
    EXPECT_EQ(a.visible, b.visible) << where;
    EXPECT_EQ(a.extents.minX, b.extents.minX) << where;
    EXPECT_EQ(a.extents.maxY, b.extents.maxY) << where;
    ASSERT_EQ(a.vertices.size(), b.vertices.size()) << where;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_EQ(a.vertices[i].x, b.vertices[i].x) << where << " vertex " << i;
        EXPECT_EQ(a.vertices[i].y, b.vertices[i].y) << where << " vertex " << i;
    }
    const auto* ta = dynamic_cast<const mmText*>(&a);
    const auto* tb = dynamic_cast<const mmText*>(&b);
    ASSERT_EQ(ta == nullptr, tb == nullptr) << where;
    if (ta) {
        EXPECT_TRUE(ta->text == tb->text) << where;
        EXPECT_EQ(ta->face, tb->face) << where;
    }
}

void ExpectSameList(const std::vector<EntityPtr>& a, const std::vector<EntityPtr>& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) ExpectSameEntity(*a[i], *b[i], what + " entity " + std::to_string(i));
}

void ExpectSameRead(const Read& one, const Read& split, const std::string& what) {
    EXPECT_EQ(one.ok, split.ok) << what;
    ExpectSameList(one.db.entities, split.db.entities, what);
    EXPECT_EQ(one.db.entityCounter, split.db.entityCounter) << what;
    EXPECT_EQ(one.db.linePatterns.Size(), split.db.linePatterns.Size()) << what;
    ASSERT_EQ(one.db.layers.size(), split.db.layers.size()) << what;
    for (const auto& [number, layer] : one.db.layers) {
        const LayerRecord* other = split.db.LayerByNumber(number);
        ASSERT_NE(other, nullptr) << what;
        EXPECT_TRUE(other->name == layer.name && other->listed == layer.listed) << what;
    }
    EXPECT_EQ(one.facts.kindsNotDrawn, split.facts.kindsNotDrawn) << what;
    EXPECT_EQ(one.db.notes.NotDrawnCounts(), split.db.notes.NotDrawnCounts()) << what;
    EXPECT_EQ(one.db.notes.NoteCounts(), split.db.notes.NoteCounts()) << what;
    ASSERT_EQ(one.db.layouts.size(), split.db.layouts.size()) << what;
    for (size_t i = 0; i < one.db.layouts.size(); ++i)
        ExpectSameList(one.db.layouts[i].entities, split.db.layouts[i].entities, what + " layout");
}

struct Case {
    const char* name;
    std::string bytes;
    bool readable;       // the read succeeds
    bool partsTaken;     // some part read on a thread of its own is taken
};

std::vector<Case> Cases() {
    const GroupList drawing = Drawing(60);
    const std::string lf = Text(drawing, "\n");
    std::vector<Case> cases;
    cases.push_back({"LF", lf, true, true});
    cases.push_back({"CR LF", Text(drawing, "\r\n"), true, true});
    cases.push_back({"lone CR", Text(drawing, "\r"), true, true});
    cases.push_back({"binary", Binary(drawing), true, false});
    const size_t entities = lf.find("ENTITIES"), objects = lf.find("OBJECTS");
    // Cut inside a record in the middle of the section and near its end,
    // once in a value line and once after a code line.
    cases.push_back({"cut in the middle", lf.substr(0, (entities + objects) / 2 + 3), false, true});
    const size_t lastLine = lf.rfind("\n10\n", objects);
    cases.push_back({"cut after a code line", lf.substr(0, lastLine + 4), false, true});
    // The section runs into the next one without ENDSEC.
    std::string noEnd = lf;
    noEnd.erase(noEnd.rfind("0\nENDSEC\n0\nSECTION\n2\nOBJECTS"), 9);
    cases.push_back({"no ENDSEC", noEnd, true, true});
    std::string noEndAtAll = lf.substr(0, lf.rfind("0\nENDSEC\n0\nSECTION\n2\nOBJECTS")) + "0\nEOF\n";
    cases.push_back({"no ENDSEC, then EOF", noEndAtAll, true, true});
    // A value "0" followed by a line naming a record: a cut falls there,
    // but the records do not start there (a comment's value, read from a
    // code line that is no number).
    std::string trap = lf;
    for (size_t at = trap.find("0\nCIRCLE\n", trap.size() / 3), k = 0; at != std::string::npos && k < 20;
         at = trap.find("0\nCIRCLE\n", at + 40), ++k)
        trap.insert(at, "999\n  0\nLINE\n  8\n");
    cases.push_back({"embedded 0 values", trap, true, true});
    // A code line longer than a line: the groups after it pair the other way.
    std::string shifted = lf;
    shifted.insert(shifted.find("0\nARC\n", shifted.size() / 2), std::string(300, '7') + "\n");
    cases.push_back({"long code line", shifted, false, true});
    std::string nul = lf;
    nul[nul.find("0\nARC\n", nul.size() * 2 / 3) + 4] = '\0';
    cases.push_back({"byte 0", nul, false, true});
    return cases;
}

}  // namespace

TEST(Threads, DxfEntitiesReadInPartsAreWhatOneThreadReads) {
    for (const Case& c : Cases()) {
        const std::string path = WriteFile("split.dxf", c.bytes).string();
        Read one;
        ReadWith(one, path, 1, 0);
        EXPECT_EQ(one.ok, c.readable) << c.name;
        EXPECT_GT(one.db.entities.size(), 100u) << c.name;
        EXPECT_EQ(one.parts, 0) << c.name;
        int32_t taken = 0;
        for (const unsigned threads : {2u, 7u, 32u})
            for (const int64_t lead : {int64_t(0), int64_t(3000)}) {
                Read split;
                ReadWith(split, path, threads, lead);
                ExpectSameRead(one, split,
                               std::string(c.name) + ", " + std::to_string(threads) + " threads, lead " +
                                   std::to_string(lead));
                taken += split.parts;
            }
        EXPECT_EQ(taken > 0, c.partsTaken) << c.name;
        std::filesystem::remove(path);
    }
}
