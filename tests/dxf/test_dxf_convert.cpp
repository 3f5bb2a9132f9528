/*
 * Checks how DXF records turn into entities and layers. A test builds DXF text from groups, writes
 * it to a file, reads it into a freshly reset DrawingDatabase and compares fields of the result by
 * index, so it relies on db.entities keeping the order of the records in the file. The layer
 * helpers supply a TABLES section that stands before ENTITIES, because colour, width and layer
 * number are resolved against it. The last test drives the reader by hand instead: it opens the
 * file, advances to the ENTITIES section and reads into a block, where the base point is
 * subtracted and the database stays untouched.
 */
#include "render/AciPalette.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfConvert.h"
#include "dxf/DxfReader.h"
#include "dxf/DxfTables.h"
#include "entities/mmArc.h"
#include "entities/mmBlock.h"
#include "entities/mmCircle.h"
#include "entities/mmPointObj.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

using namespace dxftest;

namespace {
std::string LayerTable(const std::string& records) {
    return Section("TABLES", Groups({{0, "TABLE"}, {2, "LAYER"}}) + records + Groups({{0, "ENDTAB"}}));
}
// Group 370 is a lineweight in hundredths of a millimetre; the tests expect a tenth of it as
// width, so "50" reads back as 5 and "30" as 3. Flags 70 are fixed at 0, which keeps the layer
// thawed.
std::string LayerRec(const std::string& name, const std::string& color, const std::string& weight) {
    return Groups({{0, "LAYER"}, {2, name}, {70, "0"}, {62, color}, {370, weight}});
}
// The returned reference points into db, so it is good only while db lives and its entities are
// not reset. A failed read is recorded without stopping the test, hence the size assertions in the
// callers before they index.
const std::vector<EntityPtr>& ReadEntitiesOf(DrawingDatabase& db, const std::string& name,
                                             const std::string& tables, const std::string& entities,
                                             bool black = false) {
    db.ResetDrawing(false, black);
    EXPECT_TRUE(ReadDxfFile(db, WriteFile(name, Dxf(tables + Section("ENTITIES", entities))).wstring()));
    return db.entities;
}
}  // namespace

// Colours are stored with red in the low byte, so layer colour 1 is 0x0000FF. Index 256 takes the
// layer's colour, while 300 and -5 lie outside the palette and are kept as the raw number, -5 as
// its 32-bit two's complement.
TEST(DxfConvert, ColourResolutionAgainstTheLayer) {
    const struct {
        const char* index;
        uint32_t rgb;
    } cases[] = {{"256", 0x0000FF}, {"0", 0}, {"3", PaletteRgb(3)}, {"300", 300}, {"-5", 0xFFFFFFFBu}, {"7", 0xFFFFFF}};
    std::string body;
    // One line per case in the order of the table, so es[i] belongs to cases[i] below.
    for (const auto& c : cases) body += Groups({{0, "LINE"}, {8, "Red"}, {62, c.index}, {11, "1"}});
    DrawingDatabase db;
    const auto& es = ReadEntitiesOf(db, "colours.dxf", LayerTable(LayerRec("Red", "1", "50")), body);
    ASSERT_EQ(es.size(), std::size(cases));
    for (size_t i = 0; i < es.size(); ++i) {
        SCOPED_TRACE(cases[i].index);
        EXPECT_EQ(es[i]->rgb, cases[i].rgb);
        // The index stays as the file gave it, even where no palette entry exists for it.
        EXPECT_EQ(es[i]->colorIndex, ParseInteger(cases[i].index));
        EXPECT_EQ(es[i]->layer, 1);
        EXPECT_EQ(es[i]->lineWidth, 5u);  // the layer's lineweight 50
        EXPECT_EQ(es[i]->visible, 1);
    }
    EXPECT_EQ(db.entityCounter, int32_t(es.size()));
}

TEST(DxfConvert, LayerNotFoundAndRedefinedLayerZero) {
    // An undefined layer is made with the default properties (a white layer
    // of width 1, shown) and keeps its name; the file replaced the reset's
    // layer "0", and an entity without group 8 is on that one.
    DrawingDatabase db;
    auto& es = ReadEntitiesOf(db, "nolayer.dxf", LayerTable(LayerRec("0", "1", "30")),
                              Groups({{0, "LINE"}, {8, "Ghost"}, {11, "1"}, {0, "LINE"}, {8, "0"}, {11, "1"},
                                      {0, "LINE"}, {11, "1"}, {0, "LINE"}, {8, "Ghost"}, {11, "2"}}),
                              true);
    ASSERT_EQ(es.size(), 4u);
    const LayerRecord* ghost = db.LayerNamed("Ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->listed);
    EXPECT_EQ(ghost->rgb, 0xFFFFFFu);
    EXPECT_EQ(ghost->shown, 1);
    EXPECT_EQ(es[0]->layer, ghost->number);
    EXPECT_EQ(es[3]->layer, ghost->number);  // the same layer, made once
    // Layer "0" from the file and "Ghost": a second "Ghost" for the fourth line would make three.
    EXPECT_EQ(db.layers.size(), 2u);
    EXPECT_EQ(es[0]->rgb, 0xFFFFFFu);
    EXPECT_EQ(es[0]->lineWidth, 1u);
    EXPECT_EQ(es[0]->visible, 1);
    EXPECT_EQ(es[1]->layer, 1);
    EXPECT_EQ(es[1]->rgb, 0x0000FFu);
    EXPECT_EQ(es[1]->lineWidth, 3u);
    EXPECT_EQ(es[2]->layer, 1);  // no group 8
    EXPECT_EQ(es[2]->rgb, 0x0000FFu);
}

// Ten model-space records give es[0] to es[9] in file order; the checks below use these positions,
// so a record inserted in the middle shifts all later ones.
TEST(DxfConvert, GeometryOfEachKind) {
    std::string body = Groups({{0, "LINE"}, {10, "1"}, {20, "2"}, {30, "5"}, {11, "3"}, {21, "4"}});
    body += Groups({{0, "POINT"}, {10, "7"}, {20, "8"}});
    body += Groups({{0, "CIRCLE"}, {10, "1"}, {20, "1"}, {40, "2"}});
    body += Groups({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "3"}, {50, "10"}, {51, "100"}});
    body += Groups({{0, "LWPOLYLINE"}, {90, "4"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"},
                    {10, "1"}, {20, "1"}, {10, "0"}, {20, "1"}});
    body += Groups({{0, "LWPOLYLINE"}, {90, "4"}, {70, "0"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"},
                    {10, "1"}, {20, "1"}, {10, "0"}, {20, "1"}});
    // The VERTEX records up to SEQEND belong to the POLYLINE and add no entities of their own.
    body += Groups({{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "2"},
                    {20, "0"}, {0, "VERTEX"}, {10, "2"}, {20, "2"}, {0, "SEQEND"}});
    body += Groups({{0, "3DFACE"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {12, "4"}, {22, "3"}, {13, "0"}, {23, "3"}});
    body += Groups({{0, "ELLIPSE"}, {10, "0"}, {11, "1"}, {40, "0.5"}, {0, "SOLID"}, {10, "1"}});
    body += Groups({{0, "CIRCLE"}, {67, "1"}, {40, "9"}});  // paper space: nothing
    DrawingDatabase db;
    const auto& es = ReadEntitiesOf(db, "kinds.dxf", "", body);
    ASSERT_EQ(es.size(), 10u);

    EXPECT_EQ(es[0]->type, TypeCode::Line);
    ASSERT_EQ(es[0]->VertexCount(), 2);
    EXPECT_DOUBLE_EQ(es[0]->vertices[1].x, 3);
    // The line runs from (1, 2) to (3, 4); its elevation of 5 in group 30 does not enter the
    // extents.
    EXPECT_DOUBLE_EQ(es[0]->extents.maxY, 4);

    EXPECT_EQ(es[1]->type, TypeCode::Point);
    EXPECT_EQ(static_cast<mmPointObj&>(*es[1]).displayMode, 0);
    EXPECT_DOUBLE_EQ(es[1]->vertices[0].y, 8);

    ASSERT_EQ(es[2]->type, TypeCode::Circle);
    EXPECT_DOUBLE_EQ(static_cast<mmCircle&>(*es[2]).radius, 2);
    // Centre (1, 1) and radius 2 give a box from -1 to 3 on both axes.
    EXPECT_DOUBLE_EQ(es[2]->extents.minX, -1);
    EXPECT_DOUBLE_EQ(es[2]->extents.maxY, 3);

    ASSERT_EQ(es[3]->type, TypeCode::Arc);
    const auto& arc = static_cast<mmArc&>(*es[3]);
    EXPECT_DOUBLE_EQ(arc.radius, 3);
    EXPECT_DOUBLE_EQ(arc.startAngle, 10);
    EXPECT_DOUBLE_EQ(arc.endAngle, 100);

    EXPECT_EQ(es[4]->type, TypeCode::Polyline);
    ASSERT_EQ(es[4]->VertexCount(), 5);  // closed: the first vertex again
    EXPECT_DOUBLE_EQ(es[4]->vertices[4].x, es[4]->vertices[0].x);
    EXPECT_DOUBLE_EQ(es[4]->vertices[4].y, es[4]->vertices[0].y);
    EXPECT_EQ(es[5]->VertexCount(), 4);  // open

    ASSERT_EQ(es[6]->VertexCount(), 4);  // closed POLYLINE of 3 vertices
    EXPECT_DOUBLE_EQ(es[6]->vertices[2].y, 2);

    EXPECT_EQ(es[7]->type, TypeCode::Polyline);  // 3DFACE
    // The four corners in file order and the first again, which closes the outline.
    ASSERT_EQ(es[7]->VertexCount(), 5);
    EXPECT_DOUBLE_EQ(es[7]->vertices[2].x, 4);
    EXPECT_DOUBLE_EQ(es[7]->vertices[2].y, 3);
    EXPECT_DOUBLE_EQ(es[7]->vertices[4].x, 0);
    EXPECT_DOUBLE_EQ(es[7]->extents.maxX, 4);
    EXPECT_EQ(es[8]->type, TypeCode::Ellipse);
    EXPECT_DOUBLE_EQ(es[8]->extents.maxX, 1);
    EXPECT_EQ(es[9]->type, TypeCode::Solid);
    EXPECT_DOUBLE_EQ(es[9]->extents.maxX, 1);
    EXPECT_EQ(db.entityCounter, 10);
}

// The block's base point is (1, 2), so the line from (5, 5) to (6, 7) is stored from (4, 3) to (5,
// 5).
TEST(DxfConvert, IntoABlockTheCounterStaysAndEntitiesMove) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    auto p = WriteFile("intoblock.dxf", Dxf(Section("ENTITIES", Groups({{0, "LINE"}, {10, "5"}, {20, "5"},
                                                                        {11, "6"}, {21, "7"}, {0, "POINT"}}))));
    auto r = DxfReader::Open(p.wstring());
    ASSERT_TRUE(r);
    // ReadEntities reads from the reader's current position, so the section has to be found first.
    ASSERT_EQ(NextSection(*r), DxfSection::Entities);
    DxfDestination dest{db, std::make_shared<mmBlock>(L"B", 0, 1.0, 2.0)};
    ReadEntities(*r, dest);
    EXPECT_EQ(db.entityCounter, 0);
    EXPECT_TRUE(db.entities.empty());
    // The POINT has no coordinates at all and is still kept.
    ASSERT_EQ(dest.block->entities.size(), 2u);
    EXPECT_DOUBLE_EQ(dest.block->entities[0]->vertices[0].x, 4);
    EXPECT_DOUBLE_EQ(dest.block->entities[0]->vertices[1].y, 5);
}
