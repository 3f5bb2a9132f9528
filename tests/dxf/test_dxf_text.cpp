// TEXT and MTEXT records through the DXF reader into mmText and mmMText.
#include "entities/ReaderText.h"
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/mmMText.h"
#include "entities/mmText.h"
#include "tests/dxf/DxfTestUtil.h"
#include "render/Angles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dxftest;

// Each test reads into a drawing of its own.
class DxfText : public ::testing::Test {
protected:
    bool ReadEntities(const std::string& name, const std::string& entities) {
        db.ResetDrawing(false, false);
        const std::string file = Dxf(Section("ENTITIES", entities));
        const auto path = WriteFile(name, file);
        return ReadDxfFile(db, path.wstring());
    }

    template <class T>
    std::shared_ptr<T> Only(uint32_t type) const {
        const auto& list = db.entities;
        if (list.size() != 1 || list[0]->type != type) return nullptr;
        return std::static_pointer_cast<T>(list[0]);
    }

    DrawingDatabase db;
};

TEST_F(DxfText, TextBecomesATextWithPlacementHeightAndRotation) {
    ASSERT_TRUE(ReadEntities("text.dxf", Groups({{0, "TEXT"}, {8, "0"}, {62, "1"}, {10, "12.5"}, {20, "-3"},
                                                 {30, "0"}, {40, "2.5"}, {50, "30"}, {1, "Hello World"},
                                                 {72, "1"}, {41, "0.5"}})));
    auto t = Only<mmText>(TypeCode::Text);
    ASSERT_TRUE(t);
    EXPECT_EQ(CodePointsToUtf8(t->text), "Hello World");
    EXPECT_EQ(t->height, 2.5);
    EXPECT_EQ(t->rotation, 30);
    EXPECT_EQ(t->widthFactor, 0.5);
    EXPECT_EQ(t->rgb, 0x0000FFu);  // colour index 1, red
    // Half as wide as at width factor 1.
    mmText wide(t->text, db.glyphs);
    wide.SetHeight(2.5, db.glyphs);
    wide.Layout(db.glyphs);
    EXPECT_NEAR(t->width, wide.width * 0.5, 1e-9);
    // Centred (72 = 1) on the insertion point, as no alignment point is
    // given: the pen starts about half the width back along the 30 degree
    // line (half the ink's width, which the bearings make a little less).
    const double c = std::cos(kPi / 6), s = 0.5;
    const double bx = 12.5 - t->InsertionX(), by = -3 - t->InsertionY();
    EXPECT_NEAR(bx * s - by * c, 0, 1e-9);  // along the line
    EXPECT_GT(bx * c + by * s, 0.4 * t->width);
    EXPECT_LT(bx * c + by * s, 0.5 * t->width);
}

TEST_F(DxfText, MTextIsCleanedPlacedAndAttached) {
    ASSERT_TRUE(ReadEntities("mtext.dxf", Groups({{0, "MTEXT"}, {8, "0"}, {10, "1"}, {20, "2"}, {40, "3"},
                                                  {50, "45"}, {71, "5"}, {1, "{\\fArial|b1;Big} text\\P!"}})));
    auto m = Only<mmMText>(TypeCode::MText);
    ASSERT_TRUE(m);
    EXPECT_EQ(CodePointsToUtf8(m->text), "Big text\n!");
    EXPECT_EQ(m->InsertionX(), 1);
    EXPECT_EQ(m->InsertionY(), 2);
    EXPECT_EQ(m->height, 3);
    EXPECT_EQ(m->rotation, 45);
    EXPECT_EQ(m->attachment, 5);
    EXPECT_GT(m->width, 10.0);
}

TEST_F(DxfText, MTextDirectionGivesTheRotationWhenGroup50IsMissing) {
    ASSERT_TRUE(ReadEntities("mtextdir.dxf", Groups({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"},
                                                     {11, "0"}, {21, "1"}, {31, "0"}, {71, "7"}, {1, "Up"}})));
    auto m = Only<mmMText>(TypeCode::MText);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->rotation, 90.0, 1e-12);
}

TEST_F(DxfText, LongMTextJoinsItsChunksAndIsNotCut) {
    const std::string a(250, 'a'), b(250, 'b'), c = "the end";
    ASSERT_TRUE(ReadEntities("longmtext.dxf", Groups({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"},
                                                      {71, "1"}, {3, a}, {3, b}, {1, c}})));
    auto m = Only<mmMText>(TypeCode::MText);
    ASSERT_TRUE(m);
    EXPECT_EQ(CodePointsToUtf8(m->text), a + b + c);
    const std::string longText(400, 'x');
    ASSERT_TRUE(ReadEntities("longtext.dxf", Groups({{0, "TEXT"}, {8, "0"}, {40, "1"}, {1, longText}})));
    auto t = Only<mmText>(TypeCode::Text);
    ASSERT_TRUE(t);
    EXPECT_EQ(CodePointsToUtf8(t->text), longText);
}

TEST_F(DxfText, FormattingCodesAreRemoved) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        // A font change, text and a paragraph break.
        {"\\fArial|b0|i0;Hello\\PWorld", "Hello\nWorld"},
        // A backslash with no semicolon after it takes the next character along.
        {"ab\\Lcd", "abcd"},
        {"trailing\\", "trailing"},
        // A plain semicolon before a code stays, and so does the text after it.
        {"a;b\\H2.5x;c", "a;bc"},
        // A code without an argument does not swallow the text up to a later
        // semicolon.
        {"one\\Ptwo\\C1;three", "one\ntwothree"},
        // Grouping braces go; escaped ones and the backslash stay as characters.
        {"{\\C3;green} and {\\Q15;slant}", "green and slant"},
        {"\\{x\\}", "{x}"},
        {"\\\\", "\\"},
        {"a\\~b", "a\xC2\xA0" "b"},
        // Stacked fractions side by side.
        {"\\S1/2;", "1/2"},
        {"\\S1^2;", "1/2"},
        {"\\S3#4;mm", "3/4mm"},
        {"x\\S2^ ;", "x2 "},
        {"\\S1/2", "1/2"},  // no semicolon: the code and its letter only
        {"", ""},
    };
    auto strip = [](const std::string& s) { return CodePointsToUtf8(StripMTextFormatting(Utf8ToCodePoints(s))); };
    for (const auto& k : cases) EXPECT_EQ(strip(k.in), k.out) << k.in;
    // Linear in the text: a long run of codes is quick and leaves its text.
    std::string many;
    for (int i = 0; i < 50000; ++i) many += "\\Lx";
    EXPECT_EQ(strip(many), std::string(50000, 'x'));
    std::string stacks;
    for (int i = 0; i < 50000; ++i) stacks += "\\S";
    EXPECT_EQ(strip(stacks), "");
}

TEST_F(DxfText, TextsWithoutACodePageAreUtf8WhenWellFormed) {
    TextDecoder d(0);
    EXPECT_EQ(CodePointsToUtf8(d.Decode("caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(CodePointsToUtf8(d.Decode("\xE4\xB8\xAD")), "\xE4\xB8\xAD");
    EXPECT_EQ(d.Decode("\xF0\x9F\x98\x80"), std::u32string(1, char32_t(0x1F600)));
    // Not UTF-8: taken byte for byte as Windows-1252.
    EXPECT_EQ(CodePointsToUtf8(d.Decode("caf\xE9")), "caf\xC3\xA9");
    EXPECT_EQ(CodePointsToUtf8(d.Decode("\x80")), "\xE2\x82\xAC");
    EXPECT_EQ(CodePointsToUtf8(d.Decode("\xC0\x80")), "\xC3\x80\xE2\x82\xAC");  // overlong
}

TEST_F(DxfText, HostileTextValuesReadAndDraw) {
    std::string bytes;
    for (int i = 1; i < 256; ++i)
        if (i != '\n' && i != '\r') bytes.push_back(char(i));
    const std::string huge(100000, 'M');
    ASSERT_TRUE(ReadEntities("hostile.dxf",
                             Groups({{0, "TEXT"}, {8, "0"}, {40, "nan"}, {1, bytes},
                                     {0, "TEXT"}, {8, "0"}, {40, "-2"}, {50, "1e308"}, {1, huge},
                                     {0, "MTEXT"}, {8, "0"}, {40, "0"}, {71, "42"}, {1, bytes},
                                     {0, "MTEXT"}, {8, "0"}, {40, "1"}, {71, "-3"}, {1, huge + "\\"},
                                     {0, "TEXT"}, {8, "0"}, {40, "1"}, {1, ""}})));
    EXPECT_EQ(db.entities.size(), 5u);
    for (const EntityPtr& e : db.entities) {
        const Extents x = e->GetExtents();
        EXPECT_FALSE(std::isnan(x.minX) || std::isnan(x.maxX) || std::isnan(x.minY) || std::isnan(x.maxY));
    }
}
