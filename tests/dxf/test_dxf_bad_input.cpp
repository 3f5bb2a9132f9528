/*
 * Feeds the DXF reader damaged, odd or extreme input and checks that it refuses some of it, reads
 * the rest, and leaves the database usable. One small good drawing is the common source: several
 * bad files are made by cutting or altering it, and reading it whole after a failure shows that
 * nothing harmful was left behind. The failing cases share a single database for that reason. The
 * tests for long text, a lacking end marker and extreme counts expect success instead.
 */
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

#include <random>

using namespace dxftest;

namespace {
// The 50 lines and one circle make up the 51 entities counted by the tests. They carry no colour
// of their own, so their colour has to come from the layer record in TABLES.
std::string GoodDrawing() {
    std::string layers = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Parts"}, {62, "5"}, {0, "ENDTAB"}});
    std::string ents;
    for (int i = 0; i < 50; ++i)
        ents += Groups({{0, "LINE"}, {8, "Parts"}, {10, std::to_string(i)}, {20, "0"}, {11, std::to_string(i)},
                        {21, "10"}});
    ents += Groups({{0, "CIRCLE"}, {8, "Parts"}, {10, "5"}, {20, "5"}, {40, "2"}});
    return Dxf(Section("HEADER", Groups({{9, "$ACADVER"}, {1, "AC1015"}})) + Section("TABLES", layers) +
               Section("ENTITIES", ents));
}

bool ReadPath(DrawingDatabase& db, const std::filesystem::path& p) {
    db.ResetDrawing(false, false);
    return ReadDxfFile(db, p.wstring());
}

// After any failure the next read of a good file into the same database,
// once reset, works as on a fresh start.
void ExpectReadyForTheNextCall(DrawingDatabase& db) {
    ASSERT_TRUE(ReadPath(db, WriteFile("good.dxf", GoodDrawing())));
    EXPECT_EQ(db.entities.size(), 51u);
    // Layer colour 5 is blue, held here in the high byte. The check fails if the layer table was
    // not read again after the reset.
    EXPECT_EQ(db.entities[0]->rgb, 0xFF0000u);
}
}  // namespace

TEST(DxfBadInput, EachFailsCleanlyAndTheNextReadWorks) {
    std::mt19937 rng(7);
    std::string noise(200000, '\0');
    for (char& c : noise) c = char(rng());
    const std::string good = GoodDrawing();
    // The explicit length of 22 keeps the sentinel's closing byte 0, which a plain literal would
    // lose. Text groups follow it, so the file claims one format and holds the other.
    std::string binaryDxf = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + good;
    std::string longLines;
    for (int i = 0; i < 40; ++i) longLines += std::string(4000 + i, char('A' + i % 26)) + "\n";
    // The section opens properly and is never closed. The 3000-digit lines stand where group codes
    // belong, far beyond the range of an integer.
    std::string longCodeLines = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 20; ++i) longCodeLines += std::string(3000, '1') + "\n" + std::string(3000, 'x') + "\n";
    std::string withNul = good;
    withNul[withNul.size() / 2] = '\0';

    // The cut before the last ENDSEC leaves the entities whole but their section open, which is
    // enough to make the read fail.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty.dxf", ""},
        {"noise.dxf", noise},
        {"binarydxf.dxf", binaryDxf},
        {"truncated.dxf", good.substr(0, good.size() / 2)},
        {"truncated_in_code.dxf", good.substr(0, good.rfind("ENDSEC") - 4)},
        {"longlines.dxf", longLines},
        {"longcodes.dxf", longCodeLines},
        {"nul.dxf", withNul},
        {"nosection.dxf", Groups({{999, "just a comment"}, {0, "EOF"}})},
    };
    DrawingDatabase db;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_FALSE(ReadPath(db, WriteFile(f.name, f.bytes)));
        ExpectReadyForTheNextCall(db);
    }

    EXPECT_FALSE(ReadPath(db, TempDir() / "missing.dxf"));
    ExpectReadyForTheNextCall(db);
    EXPECT_FALSE(ReadPath(db, TempDir()));  // a directory
    ExpectReadyForTheNextCall(db);
    EXPECT_FALSE(ReadPath(db, "/dev/null"));  // not a regular file
    // This call bypasses ReadPath, so no reset separates it from the failure before it; one good
    // read then follows two failures in a row.
    EXPECT_FALSE(ReadDxfFile(db, L""));
    ExpectReadyForTheNextCall(db);
}

TEST(DxfBadInput, LongTextLinesInsideAGoodFileDoNotDisturbIt) {
    std::string ents = Groups({{0, "MTEXT"}, {3, std::string(3000, 'm')}, {1, std::string(600, 'n')}});
    ents += Groups({{0, "LINE"}, {10, "1"}, {11, "2"}});
    std::string blocks = Groups({{0, "BLOCK"}, {2, "B"}, {1, std::string(1000, 'd')}, {0, "ENDBLK"}});
    DrawingDatabase db;
    ASSERT_TRUE(ReadPath(db, WriteFile("longtext.dxf", Dxf(Section("BLOCKS", blocks) + Section("ENTITIES", ents)))));
    const mmObject* line = nullptr;
    // The MTEXT may add entities too, so the line is found by type and not by position.
    for (const auto& e : db.entities)
        if (e->type == TypeCode::Line) line = e.get();
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->vertices[1].x, 2);
}

TEST(DxfBadInput, AFileWithoutTheEndMarkerButWithClosedSectionsReads) {
    const std::string good = GoodDrawing();
    DrawingDatabase db;
    EXPECT_TRUE(ReadPath(db, WriteFile("noeof.dxf", good.substr(0, good.rfind("  0\nEOF")))));
    EXPECT_EQ(db.entities.size(), 51u);
}

TEST(DxfBadInput, HostileCountsAllocateNothingUnbounded) {
    std::string ents;
    // These are the two ends of the 32-bit range and a number that does not fit in 32 bits.
    for (const char* n : {"2147483647", "-2147483648", "999999999999"}) {
        ents += Groups({{0, "LWPOLYLINE"}, {90, n}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "2"}});
        ents += Groups({{0, "SPLINE"}, {72, n}, {73, n}, {74, n}, {40, "0"}, {10, "1"}, {20, "1"}, {30, "0"}});
        ents += Groups({{0, "HATCH"}, {91, n}, {92, "2"}, {93, n}, {10, "0"}, {20, "0"}, {92, "1"}, {93, n},
                        {72, "4"}, {95, n}, {96, n}, {40, "0"}, {10, "0"}, {20, "0"}});
    }
    ents += Groups({{0, "LINE"}, {11, "1"}});
    // Under the sanitizer build an attempt at a huge allocation would abort.
    DrawingDatabase db;
    ASSERT_TRUE(ReadPath(db, WriteFile("counts.dxf", Dxf(Section("ENTITIES", ents)))));
    std::vector<EntityPtr> plain;  // the kinds converted here; others may come from other conversions
    for (const auto& e : db.entities)
        if (e->type == TypeCode::Polyline || e->type == TypeCode::Line) plain.push_back(e);
    ASSERT_EQ(plain.size(), 4u);  // three lwpolylines and the line
    EXPECT_EQ(plain[0]->VertexCount(), 2);
    // The negative count gives an empty polyline, while both oversized counts give the two points
    // that are really there.
    EXPECT_EQ(plain[1]->VertexCount(), 0);
    EXPECT_EQ(plain[2]->VertexCount(), 2);
    EXPECT_EQ(plain[3]->type, TypeCode::Line);
}
