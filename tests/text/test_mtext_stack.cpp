// MTEXT stacks ("\S a/b;", "\S a^b;", "\S a#b;") and line spacing by the
// tallest characters, and dimension texts through the same path: the
// switches the code stripper leaves and where the text emits its glyphs
// (the fill contours it sends to its canvas).
#include "entities/ReaderText.h"
#include "entities/DrawPass.h"
#include "entities/TextGlyphRun.h"
#include "entities/mmDimension.h"
#include "entities/mmMText.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

mmMText MakeMText(const std::u32string& text, double height) {
    mmMText m(text, Glyphs());
    m.height = height;
    m.SetInsertionPoint(0, 0);
    m.SetText(m.text, Glyphs());
    m.Layout(Glyphs());
    return m;
}

struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void Add(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

struct Drawing {
    std::vector<Box> glyphs;  // the ink of each inked character, in text order
    std::vector<Box> lines;   // each line stroked over the text (a fraction's bar)
};

// What an entity drawing `text` emits: its fill contours grouped into the
// characters of the text by their contour counts, and its lines.
template <class Entity>
Drawing Draw(Entity& e, const std::u32string& text) {
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    e.Draw(rc, pass, 100.0f, 0, 0);
    std::vector<Box> contours;
    Drawing d;
    // The contours are the loops of the even-odd fills; the lines are the
    // strokes drawn after the first fill (the outline strokes come before).
    using Op = RecordingCanvas::Op;
    bool filled = false;
    for (const RecordingCanvas::Shape& shape : rc.shapes) {
        const bool contour = shape.op == Op::Fill && shape.rule == FillRule::EvenOdd;
        filled = filled || contour;
        const bool line = shape.op == Op::Stroke && filled;
        if (!contour && !line) continue;
        for (size_t i = 0; i < shape.Polylines(); ++i) {
            Box b;
            for (const RecordingCanvas::Placed& p : shape.Part(i)) b.Add(p.x, p.y);
            (contour ? contours : d.lines).push_back(b);
        }
    }
    size_t next = 0;
    for (char32_t c : text) {
        const GlyphRecord* g = PlacedGlyph(Glyphs(), c);
        if (!g || g->contours.empty()) continue;
        Box b;
        for (size_t k = 0; k < g->contours.size() && next < contours.size(); ++k, ++next) {
            b.Add(contours[next].minX, contours[next].minY);
            b.Add(contours[next].maxX, contours[next].maxY);
        }
        d.glyphs.push_back(b);
    }
    EXPECT_EQ(next, contours.size()) << "every fill contour belongs to a character";
    return d;
}

class MTextStack : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Glyphs().FontFound()) << "the test face did not load"; }
};

}  // namespace

TEST_F(MTextStack, StripperKeepsStacksAsSwitches) {
    const struct {
        const char* in;
        std::u32string out;
    } cases[] = {
        {"1\\S1/2;in", {U'1', kStackFraction, U'1', kStackSeparator, U'2', kStackEnd, U'i', U'n'}},
        {"\\S+0.1^-0.2;", {kStackTolerance, U'+', U'0', U'.', U'1', kStackSeparator, U'-', U'0', U'.', U'2',
                           kStackEnd}},
        {"\\S3#4;", {kStackDiagonal, U'3', kStackSeparator, U'/', kStackSeparator, U'4', kStackEnd}},
        // Escaped separators are characters; the first one not escaped splits.
        {"\\Sa\\/b^c\\#;", {kStackTolerance, U'a', U'/', U'b', kStackSeparator, U'c', U'#', kStackEnd}},
        {"\\S\\^x/y;", {kStackFraction, U'^', U'x', kStackSeparator, U'y', kStackEnd}},
        // No separator: the characters alone; no semicolon: the code goes.
        {"\\Sab;c", U"abc"},
        {"\\S1/2", U"1/2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Drawn(c.in), c.out) << c.in;
    // Read as plain text, a stack stays "a/b".
    EXPECT_EQ(CodePointsToUtf8(StripMTextFormatting(U"\\S1^2;")), "1/2");
}

TEST_F(MTextStack, PartsStandAboveAndBelowTheMidLine) {
    const double h = 10, mid = 0.5 * h;
    const struct {
        const char* in;
        bool bar;
    } cases[] = {{"\\S1/2;", true}, {"\\S1^2;", false}};
    for (const auto& c : cases) {
        const std::u32string text = Drawn(c.in);
        mmMText m = MakeMText(text, h);
        const Drawing d = Draw(m, text);
        ASSERT_EQ(d.glyphs.size(), 2u) << c.in;
        const Box &top = d.glyphs[0], &bottom = d.glyphs[1];
        EXPECT_GT(top.minY, mid) << c.in;
        EXPECT_LT(bottom.maxY, mid) << c.in;
        // At about 70% of the height: a digit's ink is about the cap height.
        EXPECT_NEAR(top.maxY - top.minY, kStackScale * h, 0.12 * h) << c.in;
        EXPECT_NEAR(bottom.maxY - bottom.minY, kStackScale * h, 0.12 * h) << c.in;
        // One over the other, not side by side.
        EXPECT_LT(std::fabs(top.minX - bottom.minX), 0.2 * h) << c.in;
        ASSERT_EQ(d.lines.size(), c.bar ? 1u : 0u) << c.in;
        if (c.bar) {
            EXPECT_NEAR(d.lines[0].minY, mid, 1e-3);
            EXPECT_NEAR(d.lines[0].maxY, mid, 1e-3);
            EXPECT_LE(d.lines[0].minX, std::min(top.minX, bottom.minX));
            EXPECT_GE(d.lines[0].maxX, std::max(top.maxX, bottom.maxX));
        }
        // The stack takes the width of a part: narrower than "1/2" laid flat.
        const mmMText flat = MakeMText(U"1/2", h);
        EXPECT_LT(m.extents.maxX - m.extents.minX, 0.6 * (flat.extents.maxX - flat.extents.minX)) << c.in;
    }
}

TEST_F(MTextStack, DiagonalStackRaisesTheNumeratorAndLowersTheDenominator) {
    const double h = 10;
    const std::u32string text = Drawn("\\S3#4;");
    mmMText m = MakeMText(text, h);
    const Drawing d = Draw(m, text);
    ASSERT_EQ(d.glyphs.size(), 3u);
    const Box &a = d.glyphs[0], &slash = d.glyphs[1], &b = d.glyphs[2];
    EXPECT_GT(a.minY, 0.2 * h);   // raised
    EXPECT_LT(b.minY, -0.05 * h);  // lowered
    EXPECT_NEAR(a.maxY - a.minY, kStackScale * h, 0.12 * h);
    EXPECT_GT(slash.maxY - slash.minY, 0.9 * h);  // the slash at the full height
    EXPECT_LT(a.maxX, slash.maxX);
    EXPECT_LT(slash.minX, b.minX);
}

TEST_F(MTextStack, StackTakesItsWidthInTheLine) {
    // The text after a stack starts past its wider part, and a wrapped text
    // never breaks inside a stack.
    const double h = 10;
    const std::u32string text = Drawn("\\S1/2222;x");
    mmMText m = MakeMText(text, h);
    const Drawing d = Draw(m, text);
    ASSERT_EQ(d.glyphs.size(), 6u);
    double partsRight = -1e300;
    for (size_t k = 0; k < 5; ++k) partsRight = std::max(partsRight, d.glyphs[k].maxX);
    EXPECT_GT(d.glyphs[5].minX, partsRight);
    EXPECT_LT(d.glyphs[5].minX, partsRight + 0.3 * h);
    EXPECT_NEAR(TextWidestLine(text, Glyphs(), TextGlyphScale(Glyphs(), h), h), m.width, 1e-9);

    const std::u32string spaced = Drawn("a \\S1 1/2 2; b");
    const std::u32string wrapped = WrapText(spaced, Glyphs(), h, 1.0, 1.0);
    const size_t stack = wrapped.find(kStackFraction), end = wrapped.find(kStackEnd);
    ASSERT_NE(end, std::u32string::npos);
    EXPECT_EQ(wrapped.substr(stack, end - stack).find(U'\n'), std::u32string::npos);
    EXPECT_EQ(std::count(wrapped.begin(), wrapped.end(), U'\n'), 2);
}

TEST_F(MTextStack, TallerLinesTakeMoreRoom) {
    const double h = 10;
    auto secondLineBase = [&](const std::string& s) {
        const std::u32string text = Drawn(s);
        mmMText m = MakeMText(text, h);
        const Drawing d = Draw(m, text);
        EXPECT_EQ(d.glyphs.size(), 2u) << s;
        return d.glyphs.size() == 2 ? std::make_pair(d.glyphs[0], d.glyphs[1]) : std::make_pair(Box{}, Box{});
    };
    const auto plain = secondLineBase("H\\PH");
    const auto tallFirst = secondLineBase("{\\H2x;H}\\PH");
    const auto tallSecond = secondLineBase("H\\P{\\H2x;H}");
    // The line distance of one height stays as it was.
    EXPECT_NEAR(plain.first.minY - plain.second.minY, 1.65 * h, 0.05 * h);
    // Below a taller line the next one moves down by more.
    EXPECT_GT(plain.second.minY - tallFirst.second.minY, 0.5 * h);
    // A taller line moves down far enough that its ink stays off the line above.
    EXPECT_LT(tallSecond.second.maxY, tallSecond.first.minY);
    // The drop the dimension texts stand their lines on agrees.
    EXPECT_NEAR(TextLinesDrop(Drawn("{\\H2x;H}\\PH"), h, 1.65), tallFirst.first.minY - tallFirst.second.minY,
                0.02 * h);
}

TEST_F(MTextStack, DimensionOverrideDrawsItsLinesAndStacks) {
    auto make = [](const std::string& override) {
        mmDimension m;
        m.InitParts();
        m.extOrigin1 = {0, 0};
        m.extOrigin2 = {10, 0};
        m.dimLinePoint = {10, 5};
        m.dimType = 1;
        m.textGap = 0.625;
        m.textHeight = 2.5;
        m.textOverride = override;
        m.SetUpText(override, 0, Glyphs());
        EXPECT_TRUE(m.Generate(Glyphs()));
        m.UpdateExtents();
        return m;
    };
    const double h = 2.5;
    mmDimension one = make("AB");
    mmDimension two = make("A\\PB");
    EXPECT_EQ(two.dimText.text, U"A\nB");
    const Drawing d = Draw(two.dimText, two.dimText.text);
    ASSERT_EQ(d.glyphs.size(), 2u);
    // A above B, a line apart; the last line where a single line stands,
    // above the dimension line.
    EXPECT_NEAR(d.glyphs[0].minY - d.glyphs[1].minY, 1.65 * h, 0.05 * h);
    EXPECT_NEAR(two.dimText.extents.minY, one.dimText.extents.minY, 0.05 * h);
    EXPECT_GT(two.dimText.extents.minY, 5.0);
    EXPECT_GT(two.extents.maxY, one.extents.maxY + 1.5 * h);
    // Centred by its widest line, not by both side by side.
    EXPECT_LT(two.dimText.width, 0.8 * one.dimText.width);
    // Each line centred on the widest.
    mmDimension wide = make("A\\PBBBB");
    const Drawing w = Draw(wide.dimText, wide.dimText.text);
    ASSERT_EQ(w.glyphs.size(), 5u);
    EXPECT_NEAR((w.glyphs[0].minX + w.glyphs[0].maxX) / 2, (w.glyphs[1].minX + w.glyphs[4].maxX) / 2, 0.15 * h);

    // The measurement with a tolerance stack after it, and the %% codes.
    mmDimension tol = make("<>\\S+0.1^-0.2;");
    const Drawing t = Draw(tol.dimText, tol.dimText.text);
    const double base = tol.dimText.InsertionY(), mid = base + 0.5 * h;
    const double measured = std::max(t.glyphs[0].maxX, t.glyphs[1].maxX);  // "10"
    int above = 0, below = 0, across = 0;
    for (size_t k = 2; k < t.glyphs.size(); ++k) {
        EXPECT_GT(t.glyphs[k].minX, measured);
        if (t.glyphs[k].minY > mid) ++above;
        else if (t.glyphs[k].maxY < mid) ++below;
        else ++across;
    }
    EXPECT_EQ(above, 4);  // + 0 . 1
    EXPECT_EQ(below, 4);  // - 0 . 2
    EXPECT_EQ(across, 0);
    EXPECT_EQ(CodePointsToUtf8(make("%%c<>").dimText.text), "\xC3\x98" "10");
    EXPECT_EQ(CodePointsToUtf8(make("\\U+00D8<>").dimText.text), "\xC3\x98" "10");
}

TEST_F(MTextStack, HostileStacksConvertAndLayOutBounded) {
    // A million stack codes in one stack, and two hundred thousand stacks:
    // linear in the text, and every part of the layout finite.
    std::string many;
    for (int i = 0; i < 1000000; ++i) many += "\\S";
    many += "1^2;";
    std::string stacks;
    for (int i = 0; i < 200000; ++i) stacks += "\\S1#2;";
    for (const std::string* s : {&many, &stacks}) {
        const std::u32string text = Drawn(*s);
        EXPECT_LE(text.size(), 2 * s->size());
        mmMText m = MakeMText(WrapText(text, Glyphs(), 1.0, 1.0, 50.0), 1.0);
        EXPECT_TRUE(std::isfinite(m.extents.minX) && std::isfinite(m.extents.maxY));
        EXPECT_LE(m.extents.minX, m.extents.maxX);
    }
    // Stack switches out of order, as a text handed over directly may hold.
    const std::u32string odd = {kStackSeparator, kStackEnd, U'a', kStackFraction, kStackFraction, U'b',
                                kStackSeparator, kStackSeparator, U'c', U'\n', kStackEnd, kStackDiagonal};
    mmMText m = MakeMText(odd, 10);
    EXPECT_LE(m.extents.minX, m.extents.maxX);
    EXPECT_TRUE(std::isfinite(m.extents.minY) && std::isfinite(m.extents.maxY));
}
