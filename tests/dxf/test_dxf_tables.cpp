/*
 * Builds small DXF files from group code and value pairs, reads them with the DXF reader and
 * checks the layer and dimension style records left in the drawing database. Layer and Table make
 * the text of a record and of the table around it, and the fixture's Read resets the database
 * before reading. A test therefore starts from what the reset puts in, layer "0" and one dimension
 * style, and records from the file are numbered from 1.
 */
#include "render/AciPalette.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfTables.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

using namespace dxftest;

namespace {
// An empty weight leaves group 370 out altogether, which is how the default width is tested. The
// handle in group 5 is the same for each layer made here, so the records can be told apart by name
// but not by handle.
std::string Layer(const std::string& name, const std::string& color, const std::string& weight = "",
                  const std::string& flags = "0") {
    std::string s = Groups({{0, "LAYER"}, {5, "10"}, {100, "AcDbSymbolTableRecord"}, {2, name}, {70, flags},
                            {62, color}, {6, "CONTINUOUS"}});
    if (!weight.empty()) s += Groups({{370, weight}});
    return s;
}
// The count in group 70 stays 1 however many records follow, even none, so a reader has to run to
// ENDTAB instead of relying on it.
std::string Table(const std::string& name, const std::string& records) {
    return Groups({{0, "TABLE"}, {2, name}, {70, "1"}}) + records + Groups({{0, "ENDTAB"}});
}
}  // namespace

// Each test reads into a drawing of its own.
class DxfTables : public ::testing::Test {
protected:
    bool Read(const std::string& name, const std::string& bytes) {
        // The reset has to come before the read: it supplies the records that those of the file
        // replace or join.
        db.ResetDrawing(false, false);
        return ReadDxfFile(db, WriteFile(name, bytes).wstring());
    }
    const LayerRecord* LayerNamed(const wchar_t* name) const { return db.FindLayer(name); }

    DrawingDatabase db;
};

TEST_F(DxfTables, LayerColoursWidthsAndStateFlags) {
    const std::string layers = Layer("Red", "1", "9") + Layer("White", "7", "10") + Layer("Off", "-7", "50") +
                               Layer("Frozen", "3", "211", "1") + Layer("True", "300");
    ASSERT_TRUE(Read("layers.dxf", Dxf(Section("TABLES", Table("LAYER", layers)))));
    // The widths are group 370 divided by ten without the remainder, and at least 1: 9 gives 0 and
    // is raised to 1, 50 gives 5, 211 gives 21. A layer without the group gets 1 too. rgb holds
    // red in its low byte, so index 1 is 0x0000FF.
    const struct {
        const wchar_t* name;
        uint32_t rgb;
        uint32_t width;
        int32_t index;
        uint8_t shown;
    } cases[] = {{L"Red", 0x0000FF, 1, 1, 1},
                 {L"White", 0xFFFFFF, 1, 7, 1},
                 // Off: the palette colour of the index's size; an index no
                 // palette holds gives colour 7.
                 {L"Off", 0xFFFFFF, 5, -7, 0},
                 {L"Frozen", 0x00FF00, 21, 3, 0},
                 {L"True", 0xFFFFFF, 1, 300, 1}};
    for (const auto& c : cases) {
        const LayerRecord* l = LayerNamed(c.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->rgb, c.rgb);
        EXPECT_EQ(l->lineWidth, c.width);
        // The index is kept as the file gives it: -7 keeps its sign while the layer is hidden, and
        // 300 stays although its colour falls back.
        EXPECT_EQ(l->colorIndex, c.index);
        EXPECT_EQ(l->shown, c.shown) << "off and frozen layers are hidden";
        EXPECT_EQ(l->unlocked, 1);
        EXPECT_TRUE(l->colorName.empty());
    }
    EXPECT_EQ(LayerNamed(L"Red")->number, 1);  // after the reset's layer "0"
    // The counter is the next free number: the reset's layer has 0 and the five records take 1 to
    // 5.
    EXPECT_EQ(db.layerCounter, 6);
}

TEST_F(DxfTables, ARepeatedNameReplacesTheEarlierRecord) {
    // A replacing record takes a new number instead of the old one: A gets 1, B 2, the second A 3
    // and "0" 4. The map is keyed by number, so 2, 3 and 4 are left.
    const std::string layers = Layer("A", "1") + Layer("B", "2") + Layer("A", "5") + Layer("0", "3");
    ASSERT_TRUE(Read("repeat.dxf", Dxf(Section("TABLES", Table("LAYER", layers)))));
    ASSERT_EQ(db.layers.size(), 3u);
    EXPECT_EQ(LayerNamed(L"A")->number, 3);
    EXPECT_EQ(LayerNamed(L"A")->colorIndex, 5);
    EXPECT_EQ(LayerNamed(L"0")->number, 4);  // the file's "0" replaces the reset's
    EXPECT_EQ(db.layers.count(0), 0u);
}

TEST_F(DxfTables, DimStylesReplaceByNameAndDefaultTheTextColour) {
    const std::string styles =
        Groups({{0, "DIMSTYLE"}, {105, "27"}, {2, "Standard"}, {70, "0"}, {41, "3.5"}, {42, "1"}, {44, "2"},
                {46, "0.5"}, {77, "1"}, {140, "5"}, {147, "0.75"}, {176, "1"}, {177, "2"}, {178, "3"},
                {6, "ARROW1"}, {7, "ARROW2"}}) +
        Groups({{0, "DIMSTYLE"}, {2, "ISO"}, {140, "2"}});
    ASSERT_TRUE(Read("dimstyles.dxf", Dxf(Section("TABLES", Table("DIMSTYLE", styles)))));
    // Standard is also the name of the reset's style, so it replaces that one and takes number 1.
    // With ISO that makes two, and nothing is left under 0.
    ASSERT_EQ(db.dimStyles.size(), 2u);
    EXPECT_EQ(db.dimStyles.count(0), 0u);
    const DimStyleRecord* s = db.FindDimStyle(L"Standard");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->number, 1);
    EXPECT_DOUBLE_EQ(s->arrowSize, 3.5);
    EXPECT_DOUBLE_EQ(s->extOffset, 1);
    EXPECT_DOUBLE_EQ(s->extExtension, 2);
    EXPECT_DOUBLE_EQ(s->dimExtension, 0.5);
    EXPECT_DOUBLE_EQ(s->textHeight, 5);
    EXPECT_DOUBLE_EQ(s->textGap, 0.75);
    EXPECT_EQ(s->textVertical, 1);
    // Groups 176, 177 and 178 hold 1, 2 and 3, so a mix-up of the three colours would show.
    EXPECT_EQ(s->dimLineColor, 1);
    EXPECT_EQ(s->extLineColor, 2);
    EXPECT_EQ(s->textColor, 3);
    EXPECT_EQ(s->arrowBlock1, L"ARROW1");
    EXPECT_EQ(s->arrowBlock2, L"ARROW2");
    const DimStyleRecord* iso = db.FindDimStyle(L"ISO");
    ASSERT_NE(iso, nullptr);
    // ISO has no group 178, and 256 is the DXF colour index for BYLAYER. Its missing arrow size
    // must be 0, not the 3.5 of the style read before it.
    EXPECT_EQ(iso->textColor, 256);
    EXPECT_EQ(iso->arrowSize, 0.0);
}

TEST_F(DxfTables, OtherTablesBetweenAreSkippedAndEndtabEndsec) {
    const std::string ltype = Table("LTYPE", Groups({{0, "LTYPE"}, {2, "DASHED"}, {70, "0"}, {3, "__ __"}}));
    const std::string style = Table("STYLE", Groups({{0, "STYLE"}, {2, "Standard"}, {3, "txt"}}));
    const std::string dims = Table("DIMSTYLE", Groups({{0, "DIMSTYLE"}, {2, "Mine"}, {41, "9"}}));
    const std::string emptyLayers = Table("LAYER", "");
    // The word LAYER stands here as the value of a header variable. It must not be taken for the
    // start of a table, which needs a group 0 TABLE and then the name in group 2.
    std::string file = Section("HEADER", Groups({{9, "$ACADVER"}, {1, "AC1015"}, {9, "$CLAYER"}, {8, "LAYER"}}));
    file += Section("TABLES", Table("LAYER", Layer("L1", "2")) + ltype + style + emptyLayers + dims);
    file += Section("ENTITIES", Groups({{0, "LINE"}, {8, "L1"}, {11, "1"}}));
    ASSERT_TRUE(Read("mixed.dxf", Dxf(file)));
    // These are the reset's "0" and L1: the second LAYER table is empty and must not clear what
    // the first one gave.
    EXPECT_EQ(db.layers.size(), 2u);
    ASSERT_NE(LayerNamed(L"L1"), nullptr);
    ASSERT_NE(db.FindDimStyle(L"Mine"), nullptr);
    EXPECT_DOUBLE_EQ(db.FindDimStyle(L"Mine")->arrowSize, 9);
    EXPECT_EQ(db.FindDimStyle(L"DASHED"), nullptr);
    ASSERT_EQ(db.entities.size(), 1u);  // read after the ENDTAB that ended the section
    EXPECT_EQ(db.entities[0]->layer, LayerNamed(L"L1")->number);
}

// An entity refers to its layer by number, so a name the drawing lacks gets a record of its own
// instead of falling back to "0".
TEST_F(DxfTables, WithoutTablesTheResetRecordsStay) {
    std::string file = Section("HEADER", Groups({{9, "$ACADVER"}, {1, "AC1009"}}));
    file += Section("ENTITIES", Groups({{0, "CIRCLE"}, {8, "Nowhere"}, {40, "1"}}));
    ASSERT_TRUE(Read("noTables.dxf", Dxf(file)));
    // The reset's layer "0", and the layer made for the entity on one the
    // drawing lacks.
    ASSERT_EQ(db.layers.size(), 2u);
    EXPECT_EQ(db.layers.at(0).name, L"0");
    EXPECT_EQ(db.dimStyles.size(), 1u);
    ASSERT_EQ(db.entities.size(), 1u);
    ASSERT_NE(LayerNamed(L"Nowhere"), nullptr);
    EXPECT_EQ(db.entities[0]->layer, LayerNamed(L"Nowhere")->number);
}

TEST_F(DxfTables, NamesAreExactAndKeptWhole) {
    // Two hundred characters show that a name is not cut, and walls and Walls must stay two
    // layers. The single byte E9 is not valid UTF-8 and is expected as U+00E9, its Windows-1252
    // character.
    const std::string longName(200, 'n');
    ASSERT_TRUE(Read("names.dxf", Dxf(Section("TABLES", Table("LAYER", Layer("walls", "1") + Layer("Walls", "2") +
                                                                           Layer(longName, "3") + Layer("caf\xE9", "4"))))));
    EXPECT_EQ(LayerNamed(L"walls")->colorIndex, 1);
    EXPECT_EQ(LayerNamed(L"Walls")->colorIndex, 2);
    EXPECT_EQ(LayerNamed(std::wstring(200, L'n').c_str())->colorIndex, 3);
    EXPECT_EQ(LayerNamed(L"caf\u00E9")->colorIndex, 4);
}

TEST_F(DxfTables, ManyEmptyTablesAndLayersDefinedBetweenEntitySections) {
    std::string tables;
    // Even steps write an empty VIEW table and odd ones an empty LAYER table, 1500 of each; the
    // reader has to come through them and still take Late from the last table.
    for (int i = 0; i < 3000; ++i) tables += Table(i % 2 ? "LAYER" : "VIEW", "");
    tables += Table("LAYER", Layer("Late", "4"));
    std::string file = Section("ENTITIES", Groups({{0, "LINE"}, {8, "Late"}, {11, "1"}}));
    file += Section("TABLES", tables);
    file += Section("ENTITIES", Groups({{0, "LINE"}, {8, "Late"}, {11, "1"}}));
    ASSERT_TRUE(Read("late.dxf", Dxf(file)));
    ASSERT_EQ(db.entities.size(), 2u);
    ASSERT_NE(LayerNamed(L"Late"), nullptr);
    // The table's record has to go into the layer already made. A new number, such as a name
    // repeated within a table gets, would leave the first entity's reference behind.
    EXPECT_TRUE(LayerNamed(L"Late")->listed);
    // Made when the first entity met it, then given the table's record.
    EXPECT_EQ(db.entities[0]->layer, LayerNamed(L"Late")->number);
    EXPECT_EQ(db.entities[0]->rgb, PaletteRgb(7));  // resolved before the record came
    EXPECT_EQ(db.entities[1]->layer, LayerNamed(L"Late")->number);
    // Neither line has a colour of its own, so both take their layer's: 7 before the table was
    // read, 4 after it. An entity already read is not recoloured.
    EXPECT_EQ(db.entities[1]->rgb, PaletteRgb(4));
}
