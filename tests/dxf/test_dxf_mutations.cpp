/*
 * Feeds the DXF reader 400 damaged variants of one small drawing, then checks that the intact
 * drawing still reads as before. EveryKind builds the good text, Lines splits it so that damage
 * can be done line by line, and Join rebuilds the text for the file on disk. One DrawingDatabase
 * serves the whole test and is reset before each read, so state left behind by a damaged read can
 * show up in the last one.
 */
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

using namespace dxftest;

namespace {
// A drawing with a record of every kind the reader knows, a block and tables.
std::string EveryKind() {
    // The tables come first because later records name their entries: the first LINE lies on layer
    // A and the DIMENSION uses style D.
    std::string tables = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {62, "1"}, {370, "25"},
                                 {0, "ENDTAB"}, {0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "D"},
                                 {41, "1"}, {140, "2"}, {0, "ENDTAB"}});
    std::string blocks = Groups({{0, "BLOCK"}, {2, "B"}, {10, "1"}, {20, "1"}, {0, "LINE"}, {10, "0"}, {11, "1"},
                                 {0, "VIEWPORT"}, {10, "1"}, {40, "2"}, {41, "2"}, {68, "2"}, {0, "ENDBLK"}});
    std::string e;
    e += Groups({{0, "LINE"}, {8, "A"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}});
    e += Groups({{0, "POINT"}, {10, "1"}, {20, "2"}, {0, "CIRCLE"}, {10, "1"}, {40, "2"}});
    e += Groups({{0, "ARC"}, {10, "1"}, {40, "2"}, {50, "0"}, {51, "90"}});
    e += Groups({{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "VERTEX"}, {10, "2"},
                 {20, "3"}, {0, "SEQEND"}});
    e += Groups({{0, "LWPOLYLINE"}, {90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "1"}, {20, "0"},
                 {10, "1"}, {20, "1"}});
    // The counts agree with the data here: degree 3 with 4 control points needs 4 + 3 + 1 = 8
    // knots. Only the later damage makes them disagree.
    e += Groups({{0, "SPLINE"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}, {40, "0"}, {40, "0"}, {40, "0"},
                 {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"},
                 {20, "1"}, {30, "0"}, {10, "2"}, {20, "0"}, {30, "0"}, {10, "3"}, {20, "1"}, {30, "0"}});
    e += Groups({{0, "TEXT"}, {10, "1"}, {40, "2"}, {1, "text"}, {0, "MTEXT"}, {10, "1"}, {40, "2"},
                 {3, "chunk"}, {1, "\\fArial;x\\P"}});
    e += Groups({{0, "INSERT"}, {2, "B"}, {10, "5"}, {41, "2"}, {0, "3DFACE"}, {10, "0"}, {11, "1"}, {12, "1"},
                 {22, "1"}, {0, "ELLIPSE"}, {40, "0.5"}, {0, "SOLID"}, {10, "1"}});
    // Two paths are declared, one of each form: a polyline path of three vertices, then an edge
    // path with a line, an arc and a spline edge.
    e += Groups({{0, "HATCH"}, {2, "SOLID"}, {70, "1"}, {91, "2"}, {92, "2"}, {72, "1"}, {73, "1"}, {93, "3"},
                 {10, "0"}, {20, "0"}, {42, "1"}, {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"}, {97, "0"},
                 {92, "1"}, {93, "3"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {72, "2"}, {10, "0"},
                 {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}, {73, "1"}, {72, "4"}, {94, "3"}, {95, "8"},
                 {96, "4"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                 {40, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"}, {10, "3"},
                 {20, "1"}, {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
    e += Groups({{0, "DIMENSION"}, {3, "D"}, {70, "1"}, {10, "0"}, {11, "1"}, {13, "0"}, {14, "2"}});
    e += Groups({{0, "VIEWPORT"}, {10, "1"}, {68, "1"}, {1001, "ACAD"}, {1000, "MVIEW"}});
    return Dxf(Section("HEADER", Groups({{9, "$ACADVER"}, {1, "AC1015"}})) + Section("TABLES", tables) +
               Section("BLOCKS", blocks) + Section("ENTITIES", e));
}

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}
}  // namespace

// Damaged copies of a drawing holding every record kind: each read ends
// (true or false) without a fault, and the library reads the next file as
// on a fresh start.
TEST(DxfMutations, DamagedDrawingsNeverFault) {
    const std::string good = EveryKind();
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_TRUE(ReadDxfFile(db, WriteFile("every.dxf", good).wstring()));
    const size_t goodEntities = db.entities.size();
    ASSERT_GT(goodEntities, 5u);

    const std::vector<std::string> lines = Lines(good);
    // These cover the limits of a 32-bit int, integers past 64 bits, doubles near overflow,
    // not-a-number and an empty line. One may replace a group code as well as a value.
    const std::vector<std::string> hostile = {"2147483647", "-2147483648", "-1", "1e308", "-1e308", "nan", "", "0",
                                              "99999999999999999999", std::string(300, '9')};
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(99);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::string> m = lines;
        const int kind = i % 5;
        const size_t at = rng() % m.size();
        switch (kind) {
        // When at is 0 this leaves an empty file.
        case 0: m.resize(at); break;  // cut short
        case 1: m.erase(m.begin() + long(at)); break;  // a line lost: groups shift
        case 2: m[at] = hostile[rng() % hostile.size()]; break;
        // A doubled line shifts the pairing of codes and values from here on, the opposite way to
        // a lost line.
        case 3: m.insert(m.begin() + long(at), m[rng() % m.size()]); break;
        default: {
            std::string s = Join(m);
            // A random byte may be a newline or overwrite one, so the text is split again and can
            // end up with a different number of lines.
            for (int k = 0; k < 4; ++k) s[rng() % s.size()] = char(rng());
            m = Lines(s);
            break;
        }
        }
        db.ResetDrawing(false, false);
        ReadDxfFile(db, WriteFile("mutated.dxf", Join(m)).wstring());
    }
    db.ResetDrawing(false, false);
    ASSERT_TRUE(ReadDxfFile(db, WriteFile("every.dxf", good).wstring()));
    EXPECT_EQ(db.entities.size(), goodEntities);
}
