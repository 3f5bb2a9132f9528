// MTEXT height and colour codes: the switches the code stripper leaves, the
// glyph heights they give (what the text emits to its canvas) and the
// colours they paint (pixels of the real off-screen image).
#include "drawing/DrawingDatabase.h"
#include "entities/ReaderText.h"
#include "entities/DrawPass.h"
#include "entities/mmMText.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"
#include "tests/text/TextInk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace textink;

namespace {

const GlyphCache& Glyphs() {
    static GlyphCache cache = [] {
        GlyphCache c;
        c.Rebuild();
        return c;
    }();
    return cache;
}

std::u32string Drawn(const std::string& s) { return DrawnText(Utf8ToCodePoints(s), TextKind::Paragraphs); }

mmMText MakeMText(const std::u32string& text, double height, const GlyphCache& glyphs) {
    mmMText m(text, glyphs);
    m.height = height;
    m.SetInsertionPoint(0, 0);
    m.SetText(m.text, glyphs);
    m.Layout(glyphs);
    return m;
}

// The height of the ink of each glyph of a text of one repeated letter, from
// the fill contours it emits in order.
std::vector<double> GlyphHeights(const mmMText& source, char32_t letter) {
    mmMText m = source;
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    m.Draw(rc, pass, 100.0f, 0, 0);
    const size_t perGlyph = Glyphs().Record(letter).contours.size();
    std::vector<double> heights;
    double lo = 1e300, hi = -1e300;
    size_t contours = 0;
    for (const RecordingCanvas::Shape* fill : rc.Of(RecordingCanvas::Op::Fill))
        for (size_t i = 0; i < fill->Polylines(); ++i) {
            for (const RecordingCanvas::Placed& p : fill->Part(i)) {
                lo = std::fmin(lo, p.y);
                hi = std::fmax(hi, p.y);
            }
            if (++contours == perGlyph) {
                heights.push_back(hi - lo);
                lo = 1e300, hi = -1e300;
                contours = 0;
            }
        }
    return heights;
}

// What colour the ink of a column mostly is: 'k' black or grey, 'r', 'g',
// 'b', or '?' (none, or mixed).
char ColumnColour(const Bitmap& bmp, const InkBox& column) {
    int counts[4] = {0, 0, 0, 0};
    for (int y = column.minY; y <= column.maxY; ++y)
        for (int x = column.minX; x <= column.maxX; ++x) {
            if (!Ink(bmp, x, y)) continue;
            const uint8_t* p = bmp.PixelFromTop(x, y);
            const int b = p[0], g = p[1], r = p[2];
            if (r > g + 80 && r > b + 80) ++counts[1];
            else if (g > r + 80 && g > b + 80) ++counts[2];
            else if (b > r + 80 && b > g + 80) ++counts[3];
            else if (std::abs(r - g) < 40 && std::abs(g - b) < 40) ++counts[0];
        }
    const int total = counts[0] + counts[1] + counts[2] + counts[3];
    for (int k = 0; k < 4; ++k)
        if (total > 0 && counts[k] * 10 > total * 8) return "krgb"[k];
    return '?';
}

class MTextFormat : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Glyphs().FontFound()) << "the test face did not load"; }
};

}  // namespace

TEST_F(MTextFormat, StripperLeavesSwitchesWhereTheCodesAndBracesAre) {
    const struct {
        const char* in;
        std::u32string out;
    } cases[] = {
        {"a\\C1;b", U"a" + std::u32string(1, kColorAciSwitch | 1) + U"b"},
        {"a{\\C1;b}c", U"a" + std::u32string({kColorAciSwitch | 1}) + U"b" +
                           std::u32string({kColorEntitySwitch}) + U"c"},
        {"\\c16711680;x", std::u32string({kColorTrueSwitch | 0xFF0000}) + U"x"},
        {"{\\H2x;\\H1.5x;x}y", std::u32string({kHeightFactorSwitch | 2000, kHeightFactorSwitch | 3000}) + U"x" +
                                  std::u32string({kHeightFactorSwitch | 1000}) + U"y"},
        {"\\H2.5;x", std::u32string({kHeightAbsoluteSwitch | 2500}) + U"x"},
        // By layer and by block: the entity's colour; no change, no switch.
        {"\\C256;x\\C0;y", U"xy"},
        // Unusable values change nothing.
        {"\\H0;\\H-2x;\\Hx;\\C999;\\c;x", U"x"},
        // A stray closing brace restores nothing.
        {"}\\C2;x", std::u32string({kColorAciSwitch | 2}) + U"x"},
    };
    for (const auto& k : cases) EXPECT_EQ(Drawn(k.in), k.out) << k.in;
    // The characters alone are what the plain stripper gives.
    EXPECT_EQ(CodePointsToUtf8(Drawn("a{\\C1;\\H2x;b}c")), CodePointsToUtf8(StripMTextFormatting(U"a{\\C1;\\H2x;b}c")));
}

TEST_F(MTextFormat, HeightCodesScaleTheGlyphsAfterThem) {
    const struct {
        const char* text;
        double height;
        double factor;  // of the second glyph to the first
    } cases[] = {
        {"H\\H2x;H", 1.0, 2.0},
        {"H{\\H0.5x;H}", 2.0, 0.5},
        {"H\\H3;H", 1.5, 2.0},  // absolute: 3 units on a 1.5 text
        {"H{\\H2x;\\H1.5x;}H", 1.0, 1.0},  // the group closed before the glyph
        {"H\\H2x;\\H1.5x;H", 1.0, 3.0},
    };
    for (const auto& k : cases) {
        const mmMText m = MakeMText(Drawn(k.text), k.height, Glyphs());
        const std::vector<double> h = GlyphHeights(m, 'H');
        ASSERT_EQ(h.size(), 2u) << k.text;
        EXPECT_NEAR(h[0], k.height, 2e-2 * k.height) << k.text;
        EXPECT_NEAR(h[1] / h[0], k.factor, 1e-3) << k.text;
        // The extents reach the top of the taller glyph.
        EXPECT_NEAR(m.extents.maxY, std::fmax(h[0], h[1]), 2e-2 * k.height) << k.text;
    }
    // The width and the attachment take the scaled advances.
    const mmMText plain = MakeMText(Drawn("HH"), 1.0, Glyphs()), tall = MakeMText(Drawn("H\\H2x;H"), 1.0, Glyphs());
    EXPECT_NEAR(tall.width, plain.width * 1.5, 1e-6);
}

TEST_F(MTextFormat, ColourCodesPaintTheCharactersUpToTheirGroupsEnd) {
    const struct {
        const char* text;
        const char* colours;  // of the columns, one per character
    } cases[] = {
        {"H\\C1;HH\\C5;H", "krrb"},
        {"H{\\C1;H}HH", "krkk"},
        {"{\\c65280;HH}HH", "ggkk"},
        {"{\\C3;H{\\C1;H}H}H", "grgk"},
        {"{\\C1;H\\H2x;}HHH", "rkkk"},
    };
    for (const auto& k : cases) {
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        ASSERT_TRUE(db.glyphs.FontFound());
        auto t = std::make_shared<mmMText>(MakeMText(Drawn(k.text), 10, db.glyphs));
        t->ApplyTextColor(0x000000, 250);
        t->Layout(db.glyphs);
        db.AppendEntity(t);
        ++db.entityCounter;
        auto bmp = RenderDrawing(db, 400, 0, false);
        ASSERT_TRUE(bmp) << k.text;
        const std::vector<InkBox> columns = InkColumns(*bmp, 4);
        ASSERT_EQ(columns.size(), 4u) << k.text;
        std::string seen;
        for (const InkBox& c : columns) seen.push_back(c.Empty() ? '-' : ColumnColour(*bmp, c));
        EXPECT_EQ(seen, k.colours) << k.text;
    }
}

TEST_F(MTextFormat, HostileTextsOfManyCodesConvert) {
    // A million codes: groups opened and never closed, colour and height
    // changes, and a last code without its semicolon.
    std::string codes;
    for (int i = 0; i < 250000; ++i) codes += "{\\C1;\\H1.5x;.\\c255;";
    codes += "\\H2";
    const std::u32string drawn = Drawn(codes);
    EXPECT_LE(drawn.size(), 4u * 250000u);
    EXPECT_EQ(CodePointsToUtf8(drawn), std::string(250000, '.') + "2");  // the cut code goes alone
    mmMText m = MakeMText(drawn, 1.0, Glyphs());
    EXPECT_TRUE(std::isfinite(m.extents.maxX) && m.extents.maxX > m.extents.minX);
    EXPECT_GT(m.extents.maxY, 100.0);  // the height grew, held at 10,000 times the text's

    // Drawn: an outline stroke and an even-odd fill for each coloured
    // stretch, in its colour (red and yellow in turn).
    std::string stretches;
    for (int i = 0; i < 20000; ++i) stretches += i % 2 ? "\\C1;." : "\\C2;.";
    mmMText d = MakeMText(Drawn(stretches), 1.0, Glyphs());
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    d.Draw(rc, pass, 100.0f, 0, 0);
    const auto fills = rc.Of(RecordingCanvas::Op::Fill);
    ASSERT_EQ(fills.size(), 20000u);
    EXPECT_EQ(rc.Of(RecordingCanvas::Op::Stroke).size(), 20000u);
    for (size_t i = 0; i < fills.size(); ++i) {
        ASSERT_EQ(fills[i]->rule, FillRule::EvenOdd);
        ASSERT_EQ(fills[i]->Polylines(), Glyphs().Record('.').contours.size());
        ASSERT_EQ(fills[i]->r, 1.0f) << i;
        ASSERT_EQ(fills[i]->g, i % 2 ? 0.0f : 1.0f) << i;
    }
    EXPECT_EQ(rc.Count(RecordingCanvas::Op::PushMatrix), rc.Count(RecordingCanvas::Op::PopMatrix));
}
