// The "Embedded Object" block of an R2018 MTEXT: read apart, it changes
// none of the text's own fields; its columns' width wraps a text that gives
// none of its own.
#include "entities/MTextColumns.h"
#include "entities/mmMText.h"
#include "tests/dxf/FidelityImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using dxftest::Groups;
using fidelity::Image;

namespace {

// An MTEXT at (-15, 10), 2 high, width `width`, then the embedded object
// whose codes would say: placed at (1, 0), 80 high, turned to (50, 50), no
// width, in columns 12 wide.
std::string EmbeddedMText(const char* width) {
    return Groups({{0, "MTEXT"}, {8, "0"}, {10, "-15"}, {20, "10"}, {40, "2"}, {41, width}, {71, "1"},
                   {1, "one two three four five six seven"}, {101, "Embedded Object"}, {70, "1"}, {10, "1"},
                   {20, "0"}, {11, "50"}, {21, "50"}, {40, "80"}, {41, "0"}, {71, "2"}, {72, "1"}, {44, "12"},
                   {45, "1"}, {73, "0"}, {74, "0"}});
}

const mmMText* OnlyMText(Image& img) {
    const mmMText* found = nullptr;
    for (const auto& e : img.Drawing().entities)
        if (e->type == TypeCode::MText) found = static_cast<const mmMText*>(e.get());
    return found;
}

size_t Lines(const mmMText& t) { return size_t(std::count(t.text.begin(), t.text.end(), U'\n')) + 1; }

}  // namespace

TEST(DxfMTextEmbedded, TheEmbeddedBlockLeavesTheTextsFieldsAlone) {
    Image img("mtext_embedded.dxf", EmbeddedMText("30"));
    ASSERT_TRUE(img.Ok());
    const mmMText* t = OnlyMText(img);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->rotation, 0);
    EXPECT_EQ(t->InsertionX(), -15);
    EXPECT_EQ(t->InsertionY(), 10);
    EXPECT_EQ(Lines(*t), 2u) << "wrapped at its own width of 30";
    EXPECT_TRUE(img.Inked(-14, 9, 3));
    EXPECT_FALSE(img.Inked(1, 0, 3)) << "nothing at the embedded block's point";
}

TEST(DxfMTextEmbedded, ATextWithoutWidthWrapsAtItsColumns) {
    Image img("mtext_columns.dxf", EmbeddedMText("0"));
    ASSERT_TRUE(img.Ok());
    const mmMText* t = OnlyMText(img);
    ASSERT_TRUE(t);
    EXPECT_GE(Lines(*t), 3u) << "12 wide columns";
    EXPECT_EQ(t->height, 2);
}

TEST(MTextColumns, LinesFlowFromColumnToColumn) {
    // Lines 1 high, 1.65 apart: a column 4 high holds two.
    const std::u32string text = U"a\nb\nc\nd\ne";
    struct Case {
        const char* what;
        MTextColumnLayout layout;
        std::vector<std::u32string> columns;
    };
    MTextColumnLayout fixed;
    fixed.type = 1;
    fixed.count = 2;
    fixed.width = 5;
    fixed.height = 4;
    MTextColumnLayout dynamic = fixed;
    dynamic.type = 2;
    dynamic.autoHeight = false;
    dynamic.heights = {4, 1};  // then the defined height
    MTextColumnLayout none = fixed;
    none.type = 0;
    MTextColumnLayout flat = fixed;
    flat.height = 0;
    const std::vector<Case> cases = {
        {"static: the last column takes the rest", fixed, {U"a\nb", U"c\nd\ne"}},
        {"dynamic: as many as the lines need", dynamic, {U"a\nb", U"c", U"d\ne"}},
        {"no columns", none, {text}},
        {"no height", flat, {text}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FlowIntoColumns(text, 1, 1, c.layout), c.columns);
    }
    EXPECT_EQ(ColumnOffset(fixed, 2), 10);
    fixed.gutter = 1;
    fixed.flowReversed = true;
    EXPECT_EQ(ColumnOffset(fixed, 1), -6);
}

TEST(DxfMTextEmbedded, StaticColumnsDrawSideBySide) {
    // Four lines 1 high in two static columns 5 wide, 1 apart, 3 high: two
    // lines in each, the second column from x = -9.
    const std::string body =
        Groups({{0, "MTEXT"}, {8, "0"}, {10, "-15"}, {20, "15"}, {40, "1"}, {41, "0"}, {71, "1"},
                {1, "HHH\\PHHH\\PHHH\\PHHH"}, {101, "Embedded Object"}, {70, "1"}, {10, "1"}, {20, "0"},
                {11, "1"}, {21, "0"}, {40, "5"}, {41, "3"}, {71, "1"}, {72, "2"}, {44, "5"}, {45, "1"}, {73, "0"},
                {74, "0"}});
    Image img("mtext_two_columns.dxf", body);
    ASSERT_TRUE(img.Ok());
    const mmMText* t = OnlyMText(img);
    ASSERT_TRUE(t);
    EXPECT_EQ(Lines(*t), 2u);
    ASSERT_EQ(t->columns.size(), 1u);
    EXPECT_EQ(t->columns[0]->InsertionX(), -9);
    EXPECT_EQ(Lines(*t->columns[0]), 2u);
    // The left stems of the lines' first letters.
    EXPECT_TRUE(img.Inked(-14.95, 14.5, 3)) << "first column, first line";
    EXPECT_TRUE(img.Inked(-8.95, 14.5, 3)) << "second column, first line";
    EXPECT_TRUE(img.Inked(-8.95, 12.85, 3)) << "second column, second line";
    EXPECT_FALSE(img.Inked(-14.95, 11.2, 3)) << "no third line in the first column";
    EXPECT_GE(t->extents.maxX, -7) << "the extents hold both columns";
}

TEST(MTextColumns, ColumnsRunAlongTheTextsDirection) {
    // A text turned a quarter: its second column starts width plus gutter
    // up from the first; drawn backwards, the other way.
    GlyphCache glyphs;
    MTextColumnLayout layout;
    layout.type = 1;
    layout.count = 2;
    layout.width = 5;
    layout.gutter = 1;
    layout.height = 1;  // one line a column
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        mmMText t(U"a\nb", glyphs);
        t.SetInsertionPoint(10, 20);
        t.rotation = 90;
        t.backwards = backwards;
        FlowMTextColumns(t, layout, glyphs);
        EXPECT_EQ(t.text, U"a");
        ASSERT_EQ(t.columns.size(), 1u);
        EXPECT_EQ(t.columns[0]->text, U"b");
        EXPECT_NEAR(t.columns[0]->InsertionX(), 10, 1e-9);
        EXPECT_NEAR(t.columns[0]->InsertionY(), backwards ? 14 : 26, 1e-9);
    }
}
