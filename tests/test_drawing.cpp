/*
 * Checks the palette and line weight helpers against tables of inputs and results, then what a
 * DrawingDatabase holds after resets and additions. The palette tests need no database. The
 * database tests each build their own and call ResetDrawing first, because that call decides
 * whether the tables start with defaults or empty. Records then go in and are read back by number,
 * by name or straight from the public containers.
 */
#include "render/AciPalette.h"
#include "render/DrawingColor.h"
#include "drawing/DrawingDatabase.h"
#include "entities/mmBlock.h"
#include "entities/mmLine.h"

#include <gtest/gtest.h>

// Colours are packed with red in the low byte, so index 30 gives 0x007FFF: red 255, green 127,
// blue 0. Index 0 and indexes outside 0 to 255 must give 0.
TEST(Palette, LookupTable) {
    struct Case {
        int32_t index;
        uint32_t rgb;
    } cases[] = {{1, 0x0000FF}, {5, 0xFF0000}, {7, 0xFFFFFF}, {250, 0x333333}, {0, 0},
                 {255, 0xB3B3B3}, {30, 0x007FFF}, {256, 0}, {-1, 0}, {1000, 0}};
    for (const Case& c : cases) EXPECT_EQ(PaletteRgb(c.index), c.rgb) << c.index;
}

// The weight is divided by ten with the fraction dropped, then raised to at least one pixel: 211
// gives 21, while 9 would give 0 and becomes 1. The lowest int32_t is written as a subtraction
// since 2147483648 does not fit an int.
TEST(Palette, LineWeightToPixels) {
    struct Case {
        int32_t weight;
        uint32_t pixels;
    } cases[] = {{25, 2}, {211, 21}, {10, 1}, {9, 1}, {0, 1}, {-3, 1}, {-2147483647 - 1, 1}, {2147483647, 214748364}};
    for (const Case& c : cases) EXPECT_EQ(LineWeightToPixels(c.weight), c.pixels) << c.weight;
}

// Only exact white or exact black is exchanged. 0xFEFFFF is one step short of white, so it keeps
// its channels on white, with blue at 254/255 from the high byte.
TEST(Palette, BlackAndWhiteExchange) {
    struct Case {
        uint32_t rgb;
        double background;
        float r, g, b;
    } cases[] = {
        {0xFFFFFF, 1.0, 0, 0, 0},  // white on white drawn black
        {0x000000, 1.0, 0, 0, 0},  // black on white stays black
        {0xFFFFFF, 0.0, 1, 1, 1},  // white on black stays white
        {0x000000, 0.0, 1, 1, 1},  // black on black drawn white
        {0x0000FF, 1.0, 1, 0, 0},  // red word: red in the low byte
        {0xFEFFFF, 1.0, 1, 1, 254 / 255.0f},
    };
    for (const Case& c : cases) {
        DrawColor d = EntityDrawColor(c.rgb, c.background);
        EXPECT_FLOAT_EQ(d.r, c.r) << std::hex << c.rgb << " " << c.background;
        EXPECT_FLOAT_EQ(d.g, c.g) << std::hex << c.rgb << " " << c.background;
        EXPECT_FLOAT_EQ(d.b, c.b) << std::hex << c.rgb << " " << c.background;
    }
    // Children only exchange white on white.
    DrawColor child = ChildDrawColor(0, 0.0);
    // Black on black stays black for a child, where EntityDrawColor turns the same pair white.
    EXPECT_EQ(child.r, 0);
    child = ChildDrawColor(0xFFFFFF, 1.0);
    EXPECT_EQ(child.g, 0);
}

// With both flags false the reset puts one layer and one dimension style under number 0 and leaves
// their counters at 1, one past the number in use.
TEST(Database, ResetForDxfCreatesDefaults) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_EQ(db.layers.size(), 1u);
    const LayerRecord& zero = db.layers.at(0);
    EXPECT_EQ(zero.name, L"0");
    EXPECT_EQ(zero.rgb, 0xFFFFFFu);
    EXPECT_EQ(zero.colorName, L"White");
    EXPECT_EQ(zero.colorIndex, 7);
    EXPECT_EQ(zero.shown, 1);
    EXPECT_EQ(zero.lineWidth, 1u);
    ASSERT_EQ(db.dimStyles.size(), 1u);
    const DimStyleRecord& st = db.dimStyles.at(0);
    EXPECT_EQ(st.name, L"Standard");
    EXPECT_EQ(st.textHeight, 2.5);
    EXPECT_EQ(st.arrowSize, 2.5);
    EXPECT_EQ(st.extExtension, 1.25);
    EXPECT_EQ(st.extOffset, 0.625);
    EXPECT_EQ(st.textGap, 0.625);
    EXPECT_EQ(st.textColor, 256);
    EXPECT_EQ(st.dimLineColor, 0);
    EXPECT_EQ(db.layerCounter, 1);
    EXPECT_EQ(db.dimStyleCounter, 1);
    EXPECT_EQ(db.entityCounter, 0);
    EXPECT_EQ(db.backgroundValue, 1.0);
    EXPECT_EQ(db.backgroundRed, 1.0f);
    EXPECT_EQ(db.glyphs.Size(), GlyphCache::kRecordCount);
    // Addresses are compared, so the lookup must return the stored record and not a copy.
    EXPECT_EQ(db.FindLayer(L"0"), &zero);
    EXPECT_EQ(db.FindDimStyle(L"standard"), nullptr);  // exact comparison
}

TEST(Database, ResetForDwgIsEmptyAndClearsThePreviousDrawing) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    // The test keeps a reference of its own, so a count of 1 after the reset shows that the
    // database let go of the line.
    auto line = std::make_shared<mmLine>();
    db.AppendEntity(line);
    db.AddBlock(std::make_shared<mmBlock>(L"B", 0, 0, 0));
    // Set by hand so that the zero checked below can only come from the reset.
    db.entityCounter = 5;
    db.ResetDrawing(true, true);
    EXPECT_TRUE(db.layers.empty());
    EXPECT_TRUE(db.dimStyles.empty());
    EXPECT_TRUE(db.blocks.empty());
    EXPECT_TRUE(db.entities.empty());
    EXPECT_EQ(line.use_count(), 1);  // released by the reset
    EXPECT_EQ(db.entityCounter, 0);
    EXPECT_EQ(db.layerCounter, 0);
    EXPECT_EQ(db.backgroundValue, 0.0);
    EXPECT_EQ(db.backgroundBlue, 0.0f);
}

TEST(Database, AppendSkipsNull) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(nullptr);
    EXPECT_TRUE(db.entities.empty());
    auto kept = std::make_shared<mmLine>();
    db.AppendEntity(kept);
    ASSERT_EQ(db.entities.size(), 1u);
    EXPECT_EQ(db.entities[0], kept);
}

TEST(Database, BlocksKeepTheFirstOfANumberAndFindByName) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    auto first = std::make_shared<mmBlock>(L"A", 3, 0, 0);
    auto second = std::make_shared<mmBlock>(L"B", 3, 0, 0);
    // This number reads as -2 when taken as signed, and AddBlock must not store such a block.
    auto negative = std::make_shared<mmBlock>(L"N", uint32_t(-2), 0, 0);
    db.AddBlock(first);
    db.AddBlock(second);
    db.AddBlock(negative);
    ASSERT_EQ(db.blocks.size(), 1u);
    EXPECT_EQ(db.blocks.at(3), first);
    EXPECT_EQ(second.use_count(), 1);
    EXPECT_EQ(db.FindBlock(L"A"), first);
    EXPECT_EQ(db.FindBlock(L"B"), nullptr);
}

// InsertLayer keeps two records of one name under different numbers. Number 2 goes in first, yet
// the lookup must give number 1, so the order of insertion does not count.
TEST(Database, LayerLookupTakesFirstInKeyOrder) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    LayerRecord a;
    a.number = 2;
    a.name = L"WALLS";
    a.rgb = 1;
    LayerRecord b = a;
    b.number = 1;
    b.rgb = 2;
    db.InsertLayer(a);
    db.InsertLayer(b);
    ASSERT_NE(db.FindLayer(L"WALLS"), nullptr);
    EXPECT_EQ(db.FindLayer(L"WALLS")->number, 1);
    EXPECT_EQ(db.LayerByNumber(2)->rgb, 1u);
    EXPECT_EQ(db.LayerByNumber(9), nullptr);
}

// The name indexes follow every change of the tables: a record added under a
// name replaces the one before it, a record numbered -1 is never found, and a
// block added after a lookup is found.
TEST(Database, NameIndexesFollowTheTables) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_NE(db.LayerNamed("0"), nullptr);
    LayerRecord walls;
    walls.name = L"WALLS";
    walls.rgb = 1;
    // AddLayer picks the number and returns it: the same record added twice gets two different
    // ones.
    const int32_t first = db.AddLayer(walls);
    ASSERT_NE(db.LayerNamed("WALLS"), nullptr);
    EXPECT_EQ(db.LayerNamed("WALLS")->number, first);
    walls.rgb = 2;
    const int32_t second = db.AddLayer(walls);
    EXPECT_NE(second, first);
    ASSERT_NE(db.LayerNamed("WALLS"), nullptr);
    EXPECT_EQ(db.LayerNamed("WALLS")->rgb, 2u);
    // The replaced record leaves the table too, so a number kept from the first call finds
    // nothing.
    EXPECT_EQ(db.LayerByNumber(first), nullptr);
    EXPECT_EQ(db.LayerNamed("walls"), nullptr);  // exact comparison
    LayerRecord unnumbered;
    unnumbered.number = -1;
    unnumbered.name = L"GONE";
    db.InsertLayer(unnumbered);
    EXPECT_EQ(db.LayerNamed("GONE"), nullptr);

    EXPECT_EQ(db.DimStyleNumber("ISO"), 0);  // none: the standard style
    DimStyleRecord iso = DimStyleRecord::Standard(0);
    iso.name = L"ISO";
    const int32_t isoNumber = db.AddDimStyle(iso);
    EXPECT_EQ(db.DimStyleNumber("ISO"), isoNumber);
    EXPECT_EQ(db.DimStyleNumber(""), 0);

    // This lookup has to come before the add: a name index built here and not updated by AddBlock
    // would miss the block below.
    EXPECT_EQ(db.FindBlock(L"B"), nullptr);
    auto block = std::make_shared<mmBlock>(L"B", 7, 0, 0);
    db.AddBlock(block);
    EXPECT_EQ(db.FindBlock(L"B"), block);
}
