// The properties DXF entities resolve to, in the cases where the DXF and the
// DWG reader once answered differently; test_dwg_convert.cpp holds the DWG
// side of each (DwgResolve tests), with the same answers.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/mmBlock.h"
#include "entities/mmLeader.h"
#include "entities/mmMultiLeader.h"
#include "render/AciPalette.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace dxftest;

namespace {

std::string Word(uint32_t word) { return std::to_string(int32_t(word)); }

// A layer "WALL" in red and a multileader on it of colour 7, its leader line
// colour (91) and text colour (90 of the context) given as colour words.
std::string MultiLeaderDrawing(uint32_t leaderWord, uint32_t textWord) {
    const std::string layers = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "WALL"}, {70, "0"}, {62, "1"},
                                       {0, "ENDTAB"}});
    const std::string leader = Groups(
        {{0, "MULTILEADER"}, {8, "WALL"}, {62, "7"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"},
         {10, "30"}, {20, "60"}, {30, "0"}, {41, "8"}, {140, "4"}, {290, "1"}, {304, "ABC"}, {12, "32"}, {22, "64"},
         {32, "0"}, {13, "1"}, {23, "0"}, {33, "0"}, {42, "0"}, {43, "0"}, {45, "1"}, {170, "1"}, {90, Word(textWord)},
         {171, "1"}, {302, "LEADER{"}, {290, "1"}, {291, "1"}, {10, "30"}, {20, "60"}, {30, "0"}, {11, "1"},
         {21, "0"}, {31, "0"}, {40, "0"}, {304, "LEADER_LINE{"}, {10, "20"}, {20, "20"}, {30, "0"}, {10, "20"},
         {20, "60"}, {30, "0"}, {91, "0"}, {305, "}"}, {303, "}"}, {301, "}"}, {170, "1"}, {91, Word(leaderWord)},
         {172, "2"}});
    return Dxf(Section("TABLES", layers) + Section("ENTITIES", leader));
}

}  // namespace

TEST(DxfResolve, MultiLeaderLinesAndTextTakeTheirOwnColours) {
    const struct {
        const char* what;
        uint32_t leaderWord, textWord;
        uint32_t leaderRgb, textRgb;
    } cases[] = {
        {"indexes", 0xC3000005u, 0xC3000003u, PaletteRgb(5), PaletteRgb(3)},
        {"true colours", 0xC2102030u, 0xC2405060u, 0x302010u, 0x605040u},
        {"by layer", 0xC0000000u, 0xC0000000u, PaletteRgb(1), PaletteRgb(1)},
        {"by block: the entity's", 0xC1000000u, 0xC1000000u, PaletteRgb(7), PaletteRgb(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        ASSERT_TRUE(ReadDxfFile(db, WriteFile("mleader_colours.dxf", MultiLeaderDrawing(c.leaderWord, c.textWord))
                                        .wstring()));
        ASSERT_EQ(db.entities.size(), 1u);
        const auto* ml = dynamic_cast<const mmMultiLeader*>(db.entities[0].get());
        ASSERT_NE(ml, nullptr);
        ASSERT_FALSE(ml->lines.empty());
        for (const auto& line : ml->lines) EXPECT_EQ(line->rgb, c.leaderRgb);
        ASSERT_TRUE(ml->content);
        EXPECT_EQ(ml->content->rgb, c.textRgb);
    }
}

// An entity on a layer the file does not define keeps its own colour; by
// layer it takes a layer of the default properties (colour 7, shown, width
// 1), even where the file's layer "0" is red, hidden and wide.
TEST(DxfResolve, EntityOnAMissingLayerKeepsItsOwnColour) {
    const std::string layers = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "0"}, {70, "1"}, {62, "1"},
                                       {370, "50"}, {0, "ENDTAB"}});
    auto line = [](const char* layer, const char* color) {
        return Groups({{0, "LINE"}, {8, layer}, {62, color}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    };
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    const std::string dxf = Dxf(Section("TABLES", layers) +
                                Section("ENTITIES", line("GHOST", "3") + line("GHOST", "256") + line("0", "256")));
    ASSERT_TRUE(ReadDxfFile(db, WriteFile("missing_layer.dxf", dxf).wstring()));
    ASSERT_EQ(db.entities.size(), 3u);
    EXPECT_EQ(db.entities[0]->rgb, PaletteRgb(3));
    EXPECT_EQ(db.entities[0]->colorIndex, 3);
    EXPECT_EQ(db.entities[1]->rgb, PaletteRgb(7));
    for (int i : {0, 1}) {
        EXPECT_EQ(db.entities[i]->visible, 1);
        EXPECT_EQ(db.entities[i]->lineWidth, 1);
    }
    // On the file's layer "0": red, frozen, 0.5 mm.
    EXPECT_EQ(db.entities[2]->rgb, PaletteRgb(1));
    EXPECT_EQ(db.entities[2]->visible, 0);
    EXPECT_EQ(db.entities[2]->lineWidth, 5);
}

// Layer colours: an off layer (negative index) keeps its colour, and an
// index no palette holds gives colour 7; the entities by layer take that.
TEST(DxfResolve, LayerColourIndexesOutsideThePaletteGiveColourSeven) {
    const struct {
        const char* index;
        uint32_t rgb;
    } cases[] = {{"300", PaletteRgb(7)}, {"-3", PaletteRgb(3)}, {"0", PaletteRgb(7)}, {"256", PaletteRgb(7)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string layers = Groups({{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "L"}, {70, "0"},
                                           {62, c.index}, {0, "ENDTAB"}});
        const std::string dxf = Dxf(Section("TABLES", layers) +
                                    Section("ENTITIES", Groups({{0, "LINE"}, {8, "L"}, {62, "256"}, {10, "0"},
                                                                {20, "0"}, {11, "1"}, {21, "1"}})));
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        ASSERT_TRUE(ReadDxfFile(db, WriteFile("layer_colour.dxf", dxf).wstring()));
        ASSERT_NE(db.FindLayer(L"L"), nullptr);
        EXPECT_EQ(db.FindLayer(L"L")->rgb, c.rgb);
        EXPECT_EQ(db.FindLayer(L"L")->colorIndex, std::stoi(c.index));
        ASSERT_EQ(db.entities.size(), 1u);
        EXPECT_EQ(db.entities[0]->rgb, c.rgb);
    }
}

// Group 60 not 0: the entity is invisible and not drawn, as a DWG entity
// of invisibility 1 is not.
TEST(DxfResolve, InvisibleEntitiesAreNotDrawn) {
    auto line = [](const char* visibility) {
        return Groups({{0, "LINE"}, {8, "0"}, {60, visibility}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    };
    const std::string block = Groups({{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}}) +
                              line("1") + line("0") + Groups({{0, "ENDBLK"}, {8, "0"}});
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    const std::string dxf = Dxf(Section("BLOCKS", block) + Section("ENTITIES", line("1") + line("0") + line("1")));
    ASSERT_TRUE(ReadDxfFile(db, WriteFile("invisible.dxf", dxf).wstring()));
    EXPECT_EQ(db.entities.size(), 1u);
    const auto found = db.FindBlock(L"B");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->entities.size(), 1u);
}
