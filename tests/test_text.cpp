// Single- and multi-line texts: what they emit, where the ink lands, colours,
// line breaks, attachments and hostile values.
#include "entities/ReaderText.h"
#include "entities/DrawPass.h"
#include "entities/mmBlock.h"
#include "entities/mmMText.h"
#include "entities/mmText.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"
#include "platform/OffscreenContext.h"
#include "render/ColorPolicy.h"
#include "render/GlCanvas.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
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

// What a text emits, one polyline or loop at a time: the outline strokes,
// the loops of the even-odd fill and the glyph boxes of a fill of pieces.
enum class Kind { Outline, Fill, Boxes };

struct Shape {
    Kind kind;
    std::vector<std::pair<double, double>> points;  // in drawing coordinates
};

struct Replay {
    std::vector<Shape> shapes;
    std::vector<std::array<double, 3>> colors;
    double minX(Kind p) const { return Bound(p, 0, -1); }
    double maxX(Kind p) const { return Bound(p, 0, 1); }
    double minY(Kind p) const { return Bound(p, 1, -1); }
    double maxY(Kind p) const { return Bound(p, 1, 1); }
    size_t Count(Kind p) const {
        size_t n = 0;
        for (const Shape& s : shapes) n += s.kind == p;
        return n;
    }
    double Bound(Kind p, int axis, int sign) const {
        double v = sign < 0 ? 1e300 : -1e300;
        for (const Shape& s : shapes)
            if (s.kind == p)
                for (const auto& q : s.points) {
                    const double c = axis == 0 ? q.first : q.second;
                    v = sign < 0 ? std::min(v, c) : std::max(v, c);
                }
        return v;
    }
};

// The polylines and loops of the recorded shapes where they land, and the
// colours in the order they were set.
Replay Play(const RecordingCanvas& rc) {
    using Op = RecordingCanvas::Op;
    Replay r;
    for (const RecordingCanvas::Shape& s : rc.shapes) {
        if (s.op != Op::Stroke && s.op != Op::Fill) continue;
        const Kind kind = s.op == Op::Stroke ? Kind::Outline : s.rule == FillRule::EvenOdd ? Kind::Fill : Kind::Boxes;
        for (size_t i = 0; i < s.Polylines(); ++i) {
            Shape shape{kind, {}};
            for (const RecordingCanvas::Placed& p : s.Part(i)) shape.points.push_back({p.x, p.y});
            r.shapes.push_back(std::move(shape));
        }
    }
    for (const auto& call : rc.calls)
        if (call.op == Op::Color) r.colors.push_back({call.a, call.b, call.c});
    return r;
}

template <class T>
Replay DrawOnce(T& t, float scale = 100.0f, double background = 1.0) {
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    pass.background = background;
    t.Settle(pass, scale);
    t.Draw(rc, pass, scale, 0.0, 0.0);
    return Play(rc);
}

mmText MakeText(const std::string& s, double height, double x = 0, double y = 0, double rotation = 0) {
    mmText t(s, Glyphs());
    t.SetInsertionPoint(x, y);
    t.SetHeight(height, Glyphs());
    t.rotation = rotation;
    t.Layout(Glyphs());
    return t;
}

mmMText MakeMText(const std::string& s, double height, int attachment, double x = 0, double y = 0,
                  double rotation = 0) {
    mmMText t(s, Glyphs());
    t.SetInsertionPoint(x, y);
    t.height = height;
    t.SetText(t.text, Glyphs());
    t.Layout(Glyphs());
    t.rotation = rotation;
    t.attachment = int16_t(attachment);
    return t;
}

double Advance(const std::string& s, double height) {
    double sum = 0;
    for (unsigned char c : s) sum += Glyphs().Record(c).advance;
    return sum * height / Glyphs().Record('A').boxHeight;
}

class Text : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Glyphs().FontFound()) << "the test face did not load"; }
};

}  // namespace

TEST_F(Text, CapitalAOfHeight10IsExactly10TallFromX0) {
    mmText t = MakeText("A", 10);
    EXPECT_EQ(t.type, TypeCode::Text);
    const Replay r = DrawOnce(t);
    ASSERT_EQ(r.Count(Kind::Fill), 2u);  // outer contour and the counter
    ASSERT_EQ(r.Count(Kind::Outline), 2u);
    EXPECT_NEAR(r.maxY(Kind::Fill) - r.minY(Kind::Fill), 10.0, 1e-4);
    EXPECT_NEAR(r.minY(Kind::Fill), 0.0, 1e-4);
    EXPECT_NEAR(r.minX(Kind::Fill), 0.0, 1e-4);
    EXPECT_NEAR(r.minX(Kind::Outline), 0.0, 1e-4);
    EXPECT_NEAR(t.width, Advance("A", 10), 1e-9);
    // Extents: the ink widened by one pixel (scale 100).
    EXPECT_NEAR(t.extents.maxY, 10.01, 1e-4);
    EXPECT_NEAR(t.extents.minY, -0.01, 1e-4);
}

TEST_F(Text, InsertionPointMovesTheInk) {
    mmText t = MakeText("A", 10, 100, 50);
    const Replay r = DrawOnce(t);
    EXPECT_NEAR(r.minX(Kind::Fill), 100.0, 1e-4);
    EXPECT_NEAR(r.minY(Kind::Fill), 50.0, 1e-4);
    // The origin handed to Draw is subtracted.
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    t.Settle(pass, 100.0f);
    t.Draw(rc, pass, 100.0f, 100.0, 50.0);
    EXPECT_NEAR(Play(rc).minX(Kind::Fill), 0.0, 1e-4);
}

TEST_F(Text, Rotation90RunsUpwards) {
    mmText t = MakeText("AAAA", 2.5, 0, 0, 90);
    const Replay r = DrawOnce(t);
    const double w = Advance("AAAA", 2.5);
    EXPECT_NEAR(r.minY(Kind::Fill), 0.0, 1e-4);
    EXPECT_NEAR(r.maxY(Kind::Fill), w - 2 * 2.5 * Glyphs().Record('A').originX /
                                                 Glyphs().Record('A').boxHeight, 1e-3);
    EXPECT_NEAR(r.minX(Kind::Fill), -2.5, 1e-4);
    EXPECT_NEAR(r.maxX(Kind::Fill), 0.0, 1e-4);
    // Layout already knows the rotated extents.
    mmText u = MakeText("AAAA", 2.5, 0, 0, 90);
    EXPECT_NEAR(u.extents.minX, -2.5, 1e-4);
    EXPECT_GT(u.extents.maxY, w * 0.9);
}

struct ColorCase {
    uint32_t rgb;
    double background;
    double outlineText[3];
    double outlineMText[3];
    double fill[3];
};

TEST_F(Text, OutlineIsTheSoftenedColourAndFillTheColour) {
    const ColorCase cases[] = {
        // black on white: grey 0.5 (text) and 0.75 (multi-line), filled black
        {0x000000, 1.0, {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}, {0, 0, 0}},
        // white on white is drawn black
        {0xFFFFFF, 1.0, {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}, {0, 0, 0}},
        // white on black stays white, outlined grey
        {0xFFFFFF, 0.0, {0.5, 0.5, 0.5}, {0.25, 0.25, 0.25}, {1, 1, 1}},
        // red on black: hue kept, value halved or set to 0.25
        {0x0000FF, 0.0, {0.5, 0, 0}, {0.25, 0, 0}, {1, 0, 0}},
        // blue on white: value (1 + 1) / 2 = 1 for a text, 0.75 for a multi-line text
        {0xFF0000, 1.0, {0, 0, 1}, {0, 0, 0.75}, {0, 0, 1}},
    };
    for (const ColorCase& k : cases) {
        mmText t = MakeText("A", 1);
        t.rgb = k.rgb;
        mmMText m = MakeMText("A", 1, 7);
        m.rgb = k.rgb;
        const Replay rt = DrawOnce(t, 100.0f, k.background), rm = DrawOnce(m, 100.0f, k.background);
        ASSERT_EQ(rt.colors.size(), 2u);
        ASSERT_EQ(rm.colors.size(), 2u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(rt.colors[0][i], k.outlineText[i], 1e-6) << std::hex << k.rgb;
            EXPECT_NEAR(rm.colors[0][i], k.outlineMText[i], 1e-6) << std::hex << k.rgb;
            EXPECT_NEAR(rt.colors[1][i], k.fill[i], 1e-6) << std::hex << k.rgb;
            EXPECT_NEAR(rm.colors[1][i], k.fill[i], 1e-6) << std::hex << k.rgb;
        }
    }
}

TEST_F(Text, OutlineIsOneStrokeAndFillOneEvenOddShapeOfTheContours) {
    mmText t = MakeText("O", 1, 2, 3);
    t.lineWidth = 3;
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    t.Settle(pass, 10.0f);
    t.Draw(rc, pass, 10.0f, 0, 0);
    using Op = RecordingCanvas::Op;
    const size_t contours = Glyphs().Record('O').contours.size();
    ASSERT_EQ(contours, 2u);  // the ring and its counter
    ASSERT_EQ(rc.shapes.size(), 2u);
    // First the outline: each contour an open polyline back to its first
    // point, in the text's line width and the outline colour.
    const RecordingCanvas::Shape& outline = rc.shapes[0];
    ASSERT_EQ(outline.op, Op::Stroke);
    EXPECT_FALSE(outline.closed);
    EXPECT_EQ(outline.pen.width, 3.0f);
    EXPECT_EQ(outline.pen.pattern, nullptr);
    ASSERT_EQ(outline.Polylines(), contours);
    EXPECT_NEAR(outline.r, 0.5, 1e-6);
    // Then the fill: the same contours as the loops of one even-odd fill
    // (the counter stays empty), in the fill colour.
    const RecordingCanvas::Shape& fill = rc.shapes[1];
    ASSERT_EQ(fill.op, Op::Fill);
    EXPECT_EQ(fill.rule, FillRule::EvenOdd);
    EXPECT_FALSE(fill.clipped);
    EXPECT_NEAR(fill.r, 0.0, 1e-6);
    ASSERT_EQ(fill.Polylines(), contours);
    EXPECT_EQ(fill.ends, outline.ends);
    for (size_t i = 0; i < contours; ++i) {
        const auto loop = fill.Part(i), strip = outline.Part(i);
        ASSERT_GE(loop.size(), 3u);
        EXPECT_NEAR(loop.front().x, loop.back().x, 1e-6);  // closed on its first point
        EXPECT_NEAR(loop.front().y, loop.back().y, 1e-6);
        for (size_t k = 0; k < loop.size(); ++k) {
            EXPECT_EQ(loop[k].x, strip[k].x);
            EXPECT_EQ(loop[k].y, strip[k].y);
        }
    }
    // The ring holds its counter: the outer loop's box holds the inner one.
    const Replay r = Play(rc);
    ASSERT_EQ(r.Count(Kind::Fill), 2u);
    double box[2][4];
    for (size_t i = 0; i < 2; ++i) {
        box[i][0] = box[i][1] = 1e300;
        box[i][2] = box[i][3] = -1e300;
        for (const auto& p : r.shapes[2 + i].points) {
            box[i][0] = std::min(box[i][0], p.first);
            box[i][1] = std::min(box[i][1], p.second);
            box[i][2] = std::max(box[i][2], p.first);
            box[i][3] = std::max(box[i][3], p.second);
        }
    }
    const int outer = box[0][2] - box[0][0] > box[1][2] - box[1][0] ? 0 : 1, inner = 1 - outer;
    EXPECT_LT(box[outer][0], box[inner][0]);
    EXPECT_LT(box[outer][1], box[inner][1]);
    EXPECT_GT(box[outer][2], box[inner][2]);
    EXPECT_GT(box[outer][3], box[inner][3]);
    // Placed at the insertion point.
    EXPECT_NEAR(r.minY(Kind::Fill), 3.0 + Glyphs().Record('O').inkMinY / Glyphs().Record('A').boxHeight, 1e-4);
    EXPECT_EQ(rc.Count(Op::PushMatrix), rc.Count(Op::PopMatrix));
}

TEST_F(Text, UnderAndOverlinesAreOneStrokeAfterTheFill) {
    const std::u32string s = {kUnderlineSwitch, 'H', 'H', kUnderlineSwitch, kOverlineSwitch, 'H', 'H'};
    mmText t(s, Glyphs());
    t.SetInsertionPoint(5, 7);
    t.SetHeight(2, Glyphs());
    t.Layout(Glyphs());
    t.lineWidth = 2;
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    t.Settle(pass, 100.0f);
    t.Draw(rc, pass, 100.0f, 0, 0);
    using Op = RecordingCanvas::Op;
    // The outline, the fill, then both lines as the polylines of one stroke
    // in the fill colour and the text's line width.
    ASSERT_EQ(rc.shapes.size(), 3u);
    EXPECT_EQ(rc.shapes[0].op, Op::Stroke);
    EXPECT_EQ(rc.shapes[1].op, Op::Fill);
    const RecordingCanvas::Shape& lines = rc.shapes[2];
    ASSERT_EQ(lines.op, Op::Stroke);
    EXPECT_FALSE(lines.closed);
    EXPECT_EQ(lines.pen.width, 2.0f);
    EXPECT_EQ(lines.r, rc.shapes[1].r);
    ASSERT_EQ(lines.Polylines(), 2u);
    const auto under = lines.Part(0), over = lines.Part(1);
    ASSERT_EQ(under.size(), 2u);
    ASSERT_EQ(over.size(), 2u);
    // Below the base line and above the capitals, each along two letters,
    // the overline going on where the underline stops.
    const double hh = Advance("HH", 2);
    for (const auto& p : under) EXPECT_NEAR(p.y, 7 - 0.2 * 2, 1e-4);
    for (const auto& p : over) EXPECT_NEAR(p.y, 7 + 1.2 * 2, 1e-4);
    EXPECT_NEAR(under[1].x - under[0].x, hh, 1e-4);
    EXPECT_NEAR(over[1].x - over[0].x, hh, 1e-4);
    EXPECT_NEAR(over[0].x, under[1].x, 1e-4);
}

TEST_F(Text, AMeasuringCanvasGetsNoShapesAndTheSameExtentsOutsideBlocks) {
    mmText t = MakeText("Ab", 2, 3, 4, 30);
    mmMText m = MakeMText("Ab\\PC", 2, 5, 3, 4, 30);
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    for (mmObject* e : std::initializer_list<mmObject*>{&t, &m}) {
        RecordingCanvas drawing, measuring(true);
        e->Settle(pass, 100.0f);
        e->Draw(drawing, pass, 100.0f, 0, 0);
        const Extents drawn = e->extents;
        ASSERT_FALSE(drawing.shapes.empty());
        e->extents = Extents{0, 0, 0, 0};
        e->Settle(pass, 100.0f);
        e->Draw(measuring, pass, 100.0f, 0, 0);
        EXPECT_TRUE(measuring.shapes.empty());
        EXPECT_TRUE(measuring.calls.empty());
        EXPECT_NEAR(e->extents.minX, drawn.minX, 1e-9);
        EXPECT_NEAR(e->extents.minY, drawn.minY, 1e-9);
        EXPECT_NEAR(e->extents.maxX, drawn.maxX, 1e-9);
        EXPECT_NEAR(e->extents.maxY, drawn.maxY, 1e-9);
        // Inside a block reference it draws all the same, for the reference
        // to measure.
        RecordingCanvas inBlock(true);
        mmBlock block(L"B", 0, 0, 0);
        pass.active.push_back(&block);
        e->Settle(pass, 100.0f);
        e->Draw(inBlock, pass, 100.0f, 0, 0);
        pass.active.pop_back();
        ASSERT_EQ(inBlock.shapes.size(), drawing.shapes.size());
        for (size_t i = 0; i < inBlock.shapes.size(); ++i)
            EXPECT_EQ(inBlock.shapes[i].points.size(), drawing.shapes[i].points.size());
    }
}

TEST_F(Text, MTextLineBreakStartsTheNextLineLower) {
    mmMText m = MakeMText("AB\\PAB", 1, 7);
    EXPECT_EQ(m.type, TypeCode::MText);
    // Layout breaks the lines as the drawing does: the backslash and the P
    // take no room, and the extents reach down to the second line.
    EXPECT_NEAR(m.width, Advance("ABAB", 1), 1e-9);
    EXPECT_LT(m.extents.minY, -1.0);
    const Replay r = DrawOnce(m);
    // A and B twice, outline and fill; nothing for the backslash and P.
    const size_t perLine = Glyphs().Record('A').contours.size() + Glyphs().Record('B').contours.size();
    ASSERT_EQ(r.Count(Kind::Fill), 2 * perLine);
    std::vector<const Shape*> fans;
    for (const Shape& s : r.shapes)
        if (s.kind == Kind::Fill) fans.push_back(&s);
    for (size_t i = 0; i < perLine; ++i) {
        const Shape& a = *fans[i];
        const Shape& b = *fans[i + perLine];
        ASSERT_EQ(a.points.size(), b.points.size());
        for (size_t k = 0; k < a.points.size(); ++k) {
            EXPECT_NEAR(b.points[k].first, a.points[k].first, 1e-4);
            EXPECT_NEAR(b.points[k].second, a.points[k].second - 1.65, 1e-4);
        }
    }
    EXPECT_NEAR(m.width, Advance("AB", 1), 1e-9);  // the last line
    // The extents hold both lines, each at its own height.
    EXPECT_NEAR(m.extents.minY, -1.65 - 0.01, 1e-4);
    EXPECT_NEAR(m.extents.maxY, 1.0 + 0.01, 1e-4);
    EXPECT_NEAR(m.extents.minX, -0.01, 1e-4);
}

TEST_F(Text, MTextLineBreakOnlyWithP) {
    for (const char* s : {"A\\P", "A\\p", "A\\", "A\\x"}) {
        mmMText m = MakeMText(s, 1, 7);
        const Replay r = DrawOnce(m);
        const std::string str = s;
        size_t expected = Glyphs().Record('A').contours.size();
        if (str == "A\\" || str == "A\\x")
            for (size_t i = 1; i < str.size(); ++i)
                expected += Glyphs().Record(static_cast<unsigned char>(str[i])).contours.size();
        EXPECT_EQ(r.Count(Kind::Fill), expected) << s;
    }
    // A single-line text never breaks.
    mmText t = MakeText("A\\PA", 1);
    const Replay r = DrawOnce(t);
    EXPECT_GT(r.minY(Kind::Fill), -0.5);
    EXPECT_EQ(r.Count(Kind::Fill), 2 * Glyphs().Record('A').contours.size() +
                                              Glyphs().Record('\\').contours.size() +
                                              Glyphs().Record('P').contours.size());
}

TEST_F(Text, MTextAttachment5IsCentredAnd6EndsAtTheInsertionPoint) {
    const double h = 2;
    const GlyphRecord& a = Glyphs().Record('A');
    const double bearings = (a.advance - a.boxWidth) * h / a.boxHeight;
    {
        mmMText m = MakeMText("AAA", h, 5, 10, 20);
        const Replay r = DrawOnce(m);
        EXPECT_NEAR((r.minY(Kind::Fill) + r.maxY(Kind::Fill)) / 2, 20.0, 1e-4);
        EXPECT_NEAR((r.minX(Kind::Fill) + r.maxX(Kind::Fill)) / 2, 10.0, bearings);
        // The extents follow the ink.
        EXPECT_NEAR((m.extents.minY + m.extents.maxY) / 2, 20.0, 1e-4);
        EXPECT_NEAR((m.extents.minX + m.extents.maxX) / 2, 10.0, bearings);
    }
    {
        mmMText m = MakeMText("AAA", h, 6, 10, 20);
        const Replay r = DrawOnce(m);
        EXPECT_NEAR((r.minY(Kind::Fill) + r.maxY(Kind::Fill)) / 2, 20.0, 1e-4);
        EXPECT_NEAR(r.maxX(Kind::Fill), 10.0, bearings + 1e-4);
        EXPECT_LE(r.maxX(Kind::Fill), 10.0 + 1e-4);
    }
    {
        // Top left: the capital's top at the insertion point.
        mmMText m = MakeMText("A", h, 1, 0, 0);
        EXPECT_NEAR(DrawOnce(m).maxY(Kind::Fill), 0.0, 1e-4);
    }
}

TEST_F(Text, RotatedMTextTurnsAboutItsAttachmentPointInBothPasses) {
    mmMText m = MakeMText("AAA", 1, 6, 5, 5, 90);
    const Replay r = DrawOnce(m);
    // Rotated by 90 degrees the text ends at the insertion point going up,
    // centred on it across.
    EXPECT_NEAR(r.maxY(Kind::Fill), 5.0, 0.01);
    EXPECT_NEAR((r.minX(Kind::Fill) + r.maxX(Kind::Fill)) / 2, 5.0, 1e-4);
    // Outline and fill lie on each other.
    EXPECT_NEAR(r.minY(Kind::Outline), r.minY(Kind::Fill), 1e-4);
    EXPECT_NEAR(r.maxX(Kind::Outline), r.maxX(Kind::Fill), 1e-4);
}

TEST_F(Text, MultiLineMTextIsPlacedByItsWidestLineInEveryPass) {
    // A wide first line and a narrow last one, placed by attachments that
    // move the text along its width.
    const GlyphRecord& w = Glyphs().Record('W');
    const double bearings = (w.advance - w.boxWidth) / Glyphs().Record('A').boxHeight;
    for (int attachment : {2, 3, 5, 6, 8, 9})
        for (double rotation : {0.0, 30.0}) {
            mmMText m = MakeMText("WWW\\PA", 1, attachment, 10, 20, rotation);
            BlockTable blocks;
            DrawPass pass(blocks, Glyphs());
            // Drawn straight after the layout, measured, then drawn again.
            RecordingCanvas first, second;
            NullCanvas measuring;
            m.Settle(pass, 100.0f);
            m.Draw(first, pass, 100.0f, 0, 0);
            m.Settle(pass, 100.0f);
            m.Draw(measuring, pass, 100.0f, 0, 0);
            const Extents measured = m.extents;
            m.Settle(pass, 100.0f);
            m.Draw(second, pass, 100.0f, 0, 0);
            const std::string where = std::to_string(attachment) + " " + std::to_string(rotation);
            ASSERT_EQ(first.calls.size(), second.calls.size()) << where;
            for (size_t i = 0; i < first.calls.size(); ++i) {
                ASSERT_EQ(int(first.calls[i].op), int(second.calls[i].op)) << where << " " << i;
                ASSERT_EQ(first.calls[i].a, second.calls[i].a) << where << " " << i;
                ASSERT_EQ(first.calls[i].b, second.calls[i].b) << where << " " << i;
            }
            ASSERT_EQ(first.shapes.size(), second.shapes.size()) << where;
            for (size_t i = 0; i < first.shapes.size(); ++i) {
                ASSERT_EQ(first.shapes[i].ends, second.shapes[i].ends) << where << " " << i;
                for (size_t k = 0; k < first.shapes[i].points.size(); ++k) {
                    ASSERT_EQ(first.shapes[i].points[k].x, second.shapes[i].points[k].x) << where << " " << i;
                    ASSERT_EQ(first.shapes[i].points[k].y, second.shapes[i].points[k].y) << where << " " << i;
                }
            }
            // The ink lies inside the extents the measuring pass gave it.
            const Replay r = Play(second);
            ASSERT_GT(r.Count(Kind::Fill), 0u);
            for (Kind p : {Kind::Outline, Kind::Fill, Kind::Boxes}) {
                EXPECT_GE(r.minX(p), measured.minX - 1e-4) << where;
                EXPECT_LE(r.maxX(p), measured.maxX + 1e-4) << where;
                EXPECT_GE(r.minY(p), measured.minY - 1e-4) << where;
                EXPECT_LE(r.maxY(p), measured.maxY + 1e-4) << where;
            }
            EXPECT_NEAR(m.extents.minX, measured.minX, 1e-9) << where;
            EXPECT_NEAR(m.extents.maxY, measured.maxY, 1e-9) << where;
            if (rotation != 0) continue;
            // Unturned: the wide line ends at the insertion point (3, 6, 9) or
            // is centred on it (2, 5, 8).
            const double right = attachment % 3 == 0 ? 10.0 : 10.0 + Advance("WWW", 1) / 2;
            EXPECT_NEAR(r.maxX(Kind::Fill), right, bearings + 1e-4) << attachment;
        }
}

TEST_F(Text, EmptyTextDrawsNothingAndMeasuresAsItsInsertionPoint) {
    mmText t = MakeText("", 5, 3, 4);
    const Replay r = DrawOnce(t, 10.0f);
    EXPECT_EQ(r.Count(Kind::Fill) + r.Count(Kind::Outline), 0u);
    EXPECT_NEAR(t.extents.minX, 3 - 0.1, 1e-9);
    EXPECT_NEAR(t.extents.maxX, 3 + 0.1, 1e-9);
    EXPECT_NEAR(t.extents.minY, 4 - 0.1, 1e-9);
    EXPECT_NEAR(t.extents.maxY, 4 + 0.1, 1e-9);
    mmMText m = MakeMText("", 5, 5, 3, 4);
    DrawOnce(m, 10.0f);
    EXPECT_NEAR(m.extents.minX, 3 - 0.1, 1e-9);
    EXPECT_NEAR(m.extents.maxY, 4 + 0.1 - 2.5, 1e-9);
}

TEST_F(Text, LongTextsAreHeldWhole) {
    std::string s(300, 'x');
    s += "END";
    mmText t = MakeText(s, 1);
    EXPECT_EQ(t.text.size(), 303u);
    EXPECT_NEAR(t.width, Advance(s, 1), 1e-6);
}

TEST_F(Text, Code255IsTheYDiaeresis) {
    mmText a = MakeText("A\xFF", 10);
    mmText b = MakeText("A", 10);
    EXPECT_NEAR(a.width - b.width, 10 * Glyphs().Record(0xFF).advance / Glyphs().Record('A').boxHeight, 1e-9);
    EXPECT_EQ(DrawOnce(a).Count(Kind::Fill),
              DrawOnce(b).Count(Kind::Fill) + Glyphs().Record(0xFF).contours.size());
}

TEST_F(Text, HostileValuesDrawWhatTheyCan) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(char(i));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string huge(100000, 'W');
    struct Case {
        std::string text;
        double height, rotation;
        int attachment;
    } cases[] = {
        {all, 1, 0, 1},     {"", 1, 0, 5},       {huge, 1, 33, 9},    {"abc", 0, 0, 5},
        {"abc", -2, 0, 3},  {"abc", nan, 0, 5},  {"abc", inf, 0, 5},  {"abc", 1, nan, 2},
        {"abc", 1, inf, 0}, {"abc", 1, 0, 10},   {"abc", 1, 0, -4},   {"a\\Pb", 1e300, 0, 5},
    };
    for (const Case& k : cases) {
        mmText t = MakeText(k.text, k.height, 0, 0, k.rotation);
        mmMText m = MakeMText(k.text, k.height, k.attachment, 0, 0, k.rotation);
        if (k.text.size() > 1000) {
            // Long enough that recording would only test the recorder.
            NullCanvas nc;
            BlockTable blocks;
            DrawPass pass(blocks, Glyphs());
            t.Settle(pass, 10.0f);
            t.Draw(nc, pass, 10.0f, 0, 0);
            m.Settle(pass, 10.0f);
            m.Draw(nc, pass, 10.0f, 0, 0);
            EXPECT_GT(t.extents.maxX, 1000.0);
            continue;
        }
        for (int round = 0; round < 2; ++round) {
            RecordingCanvas rc;
            BlockTable blocks;
            DrawPass pass(blocks, Glyphs());
            t.Settle(pass, 10.0f);
            t.Draw(rc, pass, 10.0f, 0, 0);
            m.Settle(pass, 10.0f);
            m.Draw(rc, pass, 10.0f, 0, 0);
            for (const RecordingCanvas::Shape& sh : rc.shapes)
                for (const CanvasPoint& v : sh.points) {
                    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << k.height;
                }
            EXPECT_EQ(rc.Count(RecordingCanvas::Op::PushMatrix), rc.Count(RecordingCanvas::Op::PopMatrix));
        }
        for (const Extents& e : {t.extents, m.extents}) {
            EXPECT_FALSE(std::isnan(e.minX) || std::isnan(e.maxX) || std::isnan(e.minY) || std::isnan(e.maxY));
        }
    }
    // A far insertion point: the emitted numbers stay finite.
    {
        mmText far = MakeText("far", 1, 1e300, -1e300);
        mmMText mfar = MakeMText("far", 1, 5, 1e300, -1e300);
        RecordingCanvas rc;
        BlockTable blocks;
        DrawPass pass(blocks, Glyphs());
        far.Settle(pass, 10.0f);
        far.Draw(rc, pass, 10.0f, 0, 0);
        mfar.Settle(pass, 10.0f);
        mfar.Draw(rc, pass, 10.0f, 0, 0);
        for (const auto& c : rc.calls)
            EXPECT_TRUE(std::isfinite(c.a) && std::isfinite(c.b) && std::isfinite(c.c));
    }
    // Height 0 puts every point on the insertion point (drawn as glyph
    // boxes, the outline boxes half a pixel around it).
    mmText z = MakeText("abc", 0, 2, 3);
    const Replay r = DrawOnce(z);
    ASSERT_FALSE(r.shapes.empty());
    for (const Shape& sh : r.shapes)
        for (const auto& p : sh.points) {
            EXPECT_NEAR(p.first, 2.0, 0.0051);
            EXPECT_NEAR(p.second, 3.0, 0.0051);
        }
}

TEST_F(Text, NoFontDrawsNothing) {
    GlyphCache none;
    none.Rebuild(nullptr);
    mmText t("abc", none);
    t.SetHeight(5, none);
    t.Layout(none);
    EXPECT_EQ(t.width, 0);
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, none);
    t.Settle(pass, 10.0f);
    t.Draw(rc, pass, 10.0f, 0, 0);
    EXPECT_TRUE(rc.shapes.empty());
    EXPECT_EQ(rc.Count(RecordingCanvas::Op::PushMatrix), rc.Count(RecordingCanvas::Op::PopMatrix));
}

TEST_F(Text, TinyTextsAreDrawnAsGlyphBoxesWithTheSameExtents) {
    // Height 1 at 1.5 pixels per unit: capitals 1.5 pixels tall.
    mmText t = MakeText("Ab c", 1, 3, 4, 30);
    RecordingCanvas rc;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    t.Settle(pass, 1.5f);
    t.Draw(rc, pass, 1.5f, 0, 0);
    const Extents small = t.extents;
    using Op = RecordingCanvas::Op;
    // The outline boxes, then the fill boxes: two fills of convex pieces,
    // four corners for each of the three glyphs, and nothing else.
    ASSERT_EQ(rc.shapes.size(), 2u);
    for (const RecordingCanvas::Shape& sh : rc.shapes) {
        EXPECT_EQ(sh.op, Op::Fill);
        EXPECT_EQ(sh.rule, FillRule::Pieces);
        ASSERT_EQ(sh.Polylines(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(sh.Part(i).size(), 4u);
    }
    // The outline box of a glyph is larger than its fill box.
    for (size_t i = 0; i < 3; ++i) {
        const auto out = rc.shapes[0].Part(i), in = rc.shapes[1].Part(i);
        EXPECT_GT(std::hypot(out[2].x - out[0].x, out[2].y - out[0].y),
                  std::hypot(in[2].x - in[0].x, in[2].y - in[0].y));
    }
    const Replay r = Play(rc);
    EXPECT_EQ(r.Count(Kind::Boxes), 6u);
    ASSERT_EQ(r.colors.size(), 2u);
    EXPECT_NEAR(r.colors[0][0], 0.5, 1e-6);  // outline grey, then black
    EXPECT_NEAR(r.colors[1][0], 0.0, 1e-6);
    // The boxes (turned with the text, the outline half a pixel larger) stay
    // within a pixel of the drawn extents, which are those of the full
    // outlines widened by one pixel.
    const double px = 1 / 1.5;
    for (const auto& shape : r.shapes)
        for (const auto& p : shape.points) {
            EXPECT_GE(p.first, small.minX - px);
            EXPECT_LE(p.first, small.maxX + px);
            EXPECT_GE(p.second, small.minY - px);
            EXPECT_LE(p.second, small.maxY + px);
        }
    // Drawn as boxes, the turned text measures by its turned glyph boxes:
    // around the full outlines, and not much larger.
    RecordingCanvas big;
    t.Settle(pass, 1000.0f);
    t.Draw(big, pass, 1000.0f, 0, 0);
    const Extents full = t.extents;
    ASSERT_EQ(big.Of(Op::Fill).size(), 1u);  // the outlines and their fill
    EXPECT_EQ(big.Of(Op::Fill)[0]->rule, FillRule::EvenOdd);
    EXPECT_EQ(big.Of(Op::Stroke).size(), 1u);
    const double in = 1 / 1.5 - 1 / 1000.0;  // the two margins
    EXPECT_LE(small.minX + in, full.minX + 1e-9);
    EXPECT_LE(small.minY + in, full.minY + 1e-9);
    EXPECT_GE(small.maxX - in, full.maxX - 1e-9);
    EXPECT_GE(small.maxY - in, full.maxY - 1e-9);
    EXPECT_LT(small.maxX - small.minX, full.maxX - full.minX + 2 * in + 0.5);
    EXPECT_LT(small.maxY - small.minY, full.maxY - full.minY + 2 * in + 0.5);
    // Unturned, the boxes measure exactly as the outlines do.
    mmText flat = MakeText("Ab c", 1, 3, 4, 0);
    flat.Settle(pass, 1000.0f);
    flat.Draw(rc, pass, 1000.0f, 0, 0);
    const Extents flatFull = flat.extents;
    NullCanvas none;
    flat.Settle(pass, 1.5f);
    flat.Draw(none, pass, 1.5f, 0, 0);
    EXPECT_NEAR(flat.extents.minX + 1 / 1.5, flatFull.minX + 1 / 1000.0, 1e-9);
    EXPECT_NEAR(flat.extents.maxY - 1 / 1.5, flatFull.maxY - 1 / 1000.0, 1e-9);
}

TEST_F(Text, ALongTextReachesTheCanvasInPiecesOfBoundedSize) {
    // 60,000 characters as outlines (large on the image) and as glyph boxes
    // (a pixel and a half high: a box each): every character arrives, never
    // all in one shape.
    const size_t n = 60000;
    mmMText t = MakeMText(std::string(n, 'A'), 2.5, 7);
    for (const float scale : {100.0f, 0.6f}) {
        RecordingCanvas rc;
        BlockTable blocks;
        DrawPass pass(blocks, Glyphs());
        t.Draw(rc, pass, scale, 0.0, 0.0);
        size_t largest = 0, fillLoops = 0, boxes = 0;
        for (const RecordingCanvas::Shape& s : rc.shapes) {
            largest = std::max(largest, s.points.size());
            if (s.op == RecordingCanvas::Op::Fill && s.rule == FillRule::EvenOdd) fillLoops += s.Polylines();
            if (s.op == RecordingCanvas::Op::Fill && s.rule == FillRule::Pieces) boxes += s.Polylines();
        }
        EXPECT_LE(largest, 20000u) << scale;
        if (scale > 1) {
            EXPECT_EQ(fillLoops, 2 * n) << scale;  // the outer contour and the counter of each A
        } else {
            EXPECT_EQ(boxes, 2 * n) << scale;  // the outline's box and the fill's of each A
        }
    }
}

TEST_F(Text, TextsBelowHalfAPixelOutlineEachRunOfGlyphsAsOneBox) {
    // Capitals of a quarter of a pixel: the outline's boxes (each grown by
    // half a pixel) of the glyphs of a line less than a pixel apart are one
    // box, the one around the glyphs' boxes grown; the fill keeps a box a
    // glyph.
    const float scale = 0.25f;
    const double grow = 0.5 / scale;
    auto passes = [](const mmMText& t, float at) {
        RecordingCanvas rc;
        BlockTable blocks;
        DrawPass pass(blocks, Glyphs());
        t.Draw(rc, pass, at, 0.0, 0.0);
        std::vector<std::vector<Extents>> boxes;
        for (const auto* f : rc.Of(RecordingCanvas::Op::Fill)) {
            EXPECT_EQ(f->rule, FillRule::Pieces);
            boxes.emplace_back();
            for (size_t i = 0; i < f->Polylines(); ++i) {
                Extents e{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
                for (const auto& p : f->Part(i)) Grow(e, Extents{p.x, p.y, p.x, p.y});
                boxes.back().push_back(e);
            }
        }
        return boxes;  // the outline pass, then the fill pass
    };
    struct Case {
        const char* text;
        size_t glyphs, runs;
    } cases[] = {
        {"AbgA", 4, 1},                                    // one word
        {"Ab gA", 4, 1},                                   // a space is far below a pixel
        {"AbgA\\PAbgA", 8, 2},                             // one box a line
        {"Ab                              gA", 4, 2},      // a gap of two pixels parts them
    };
    for (const Case& k : cases) {
        const mmMText t = MakeMText(k.text, 1, 7);
        const auto joined = passes(t, scale);
        ASSERT_EQ(joined.size(), 2u) << k.text;
        ASSERT_EQ(joined[0].size(), k.runs) << k.text;
        ASSERT_EQ(joined[1].size(), k.glyphs) << k.text;
        // Each fill box lies in one run's box, and the fill boxes of each
        // run, grown, make it.
        std::vector<Extents> made(k.runs, Extents{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax});
        for (const Extents& b : joined[1]) {
            size_t in = 0;
            for (size_t r = 0; r < k.runs; ++r) {
                const Extents& j = joined[0][r];
                if (b.minX - grow >= j.minX - 1e-3 && b.maxX + grow <= j.maxX + 1e-3 &&
                    b.minY - grow >= j.minY - 1e-3 && b.maxY + grow <= j.maxY + 1e-3) {
                    Grow(made[r], b);
                    ++in;
                }
            }
            EXPECT_EQ(in, 1u) << k.text;
        }
        for (size_t r = 0; r < k.runs; ++r) {
            EXPECT_NEAR(made[r].minX - grow, joined[0][r].minX, 1e-3) << k.text;
            EXPECT_NEAR(made[r].maxX + grow, joined[0][r].maxX, 1e-3) << k.text;
            EXPECT_NEAR(made[r].minY - grow, joined[0][r].minY, 1e-3) << k.text;
            EXPECT_NEAR(made[r].maxY + grow, joined[0][r].maxY, 1e-3) << k.text;
        }
        // At a pixel and a half every glyph has its own box in both passes.
        const auto single = passes(t, 1.5f);
        ASSERT_EQ(single.size(), 2u) << k.text;
        EXPECT_EQ(single[0].size(), k.glyphs) << k.text;
    }
}

TEST_F(Text, FillBoxesCoveringNoPixelCentreArePassedOverWithoutChangingAPixel) {
    // Forty lines of capitals 0.4 pixels high, drawn on the real image
    // directly (the fill's boxes that cover no pixel centre passed over) and
    // through a canvas that hands every box on: the same pixels, with the
    // fill's colour among them.
    std::string s;
    for (int line = 0; line < 40; ++line) {
        for (int word = 0; word < 30; ++word) s += "Abgh ";
        s += "\\P";
    }
    const mmMText t = MakeMText(s, 1, 7, 20, 20);
    const int W = 120, H = 80;
    auto draw = [&](bool direct) {
        std::vector<uint8_t> px;
        auto context = OffscreenContext::Create(W, H);
        EXPECT_TRUE(context);
        if (!context) return px;
        glViewport(0, 0, W, H);
        glClearColor(1, 1, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        GlCanvas gl(W, H, -0.5f * W, -0.5f * H);
        gl.Scale(0.4f, 0.4f);
        ColorPolicyCanvas handOn(gl, ColorPolicy::AsIs);
        BlockTable blocks;
        DrawPass pass(blocks, Glyphs());
        gl.Color(0, 0, 0);
        t.Draw(direct ? static_cast<Canvas&>(gl) : static_cast<Canvas&>(handOn), pass, 0.4f, 0.0, 0.0);
        glFlush();
        const size_t stride = (size_t(W) * 3 + 3) & ~size_t(3);
        px.resize(stride * size_t(H));
        context->ReadBgr24(px.data(), stride);
        gl.MergeInto(px.data(), stride);
        return px;
    };
    const std::vector<uint8_t> direct = draw(true), handedOn = draw(false);
    ASSERT_EQ(direct.size(), handedOn.size());
    EXPECT_TRUE(direct == handedOn);
    size_t black = 0, inked = 0;
    for (size_t i = 0; i + 2 < direct.size(); i += 3) {
        black += direct[i] == 0 && direct[i + 1] == 0 && direct[i + 2] == 0;
        inked += direct[i] != 255;
    }
    EXPECT_GT(black, 0u);
    EXPECT_GT(inked, 200u);
}
