// The "Embedded Object" block of an R2018 MTEXT: read apart, it changes
// none of the text's own fields; its columns' width wraps a text that gives
// none of its own.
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
