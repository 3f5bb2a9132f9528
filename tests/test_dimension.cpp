#include "entities/ReaderText.h"
#include "entities/DrawPass.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmDimension.h"
#include "render/GlyphCache.h"
#include "render/Cp1252.h"
#include "render/RecordingCanvas.h"
#include "render/Angles.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Op = RecordingCanvas::Op;

const GlyphCache& Glyphs() {
    static const GlyphCache cache = [] {
        GlyphCache c;
        c.Rebuild();
        return c;
    }();
    return cache;
}

// The points of the shapes recorded by the calls [from, to), in drawing
// coordinates.
std::vector<std::pair<double, double>> PlacedPoints(const RecordingCanvas& rc, size_t from, size_t to) {
    std::vector<std::pair<double, double>> out;
    for (const RecordingCanvas::Shape& s : rc.shapes)
        if (s.call >= from && s.call < to)
            for (const RecordingCanvas::Placed& p : s.placed) out.push_back({p.x, p.y});
    return out;
}

struct Def {
    int type;
    double x1, y1, x2, y2, lx, ly;
    double tx = 0, ty = 0;
    bool xOrdinate = false;
};

mmDimension Make(const Def& d, double arrowSize = 1, int arrowKind = 0) {
    mmDimension m;
    m.InitParts();
    m.extOrigin1 = {d.x1, d.y1};
    m.extOrigin2 = {d.x2, d.y2};
    m.dimLinePoint = {d.lx, d.ly};
    m.textMidpoint = {d.tx, d.ty};
    m.dimType = int16_t(d.type);
    m.ordinateAxis = d.xOrdinate;
    m.arrowSize = arrowSize;
    m.arrowKind = int16_t(arrowKind);
    m.extOffset = 0.625;
    m.extBeyond = 1.25;
    m.textGap = 0.625;
    m.textHeight = 2.5;
    m.dimText.SetText("0.0", Glyphs());
    m.dimText.SetInsertionPoint(0, 0);
    m.dimText.SetHeight(2.5, Glyphs());
    m.dimText.Layout(Glyphs());
    EXPECT_TRUE(m.Generate(Glyphs()));
    m.UpdateExtents();
    return m;
}

}  // namespace

TEST(Dimension, AlignedMeasuresTheDistanceAboveTheLine) {
    for (int type : {0, 1}) {
        mmDimension m = Make({type, 0, 0, 10, 0, 10, 5});
        EXPECT_EQ(m.dimLineStart.x, 0) << type;
        EXPECT_EQ(m.dimLineStart.y, 5) << type;
        EXPECT_EQ(m.dimLine.vertices[0].x, 10);
        EXPECT_EQ(m.dimLine.vertices[1].x, 0);
        EXPECT_EQ(m.dimLine.vertices[1].y, 5);
        EXPECT_EQ(CodePointsToUtf8(m.dimText.text), "10");
        EXPECT_EQ(m.dimText.rotation, 0);
        EXPECT_GT(m.dimText.InsertionY(), 5);          // above the dimension line
        EXPECT_NEAR(m.textMidpoint.x, 5, 1e-6);
        EXPECT_NEAR(m.textMidpoint.y, 5 + 0.625 + 1.25, 1e-6);
        // Extension lines start off the origins and run past the dimension line.
        EXPECT_NEAR(m.extLine1.vertices[0].y, 0.625, 1e-6);
        EXPECT_NEAR(m.extLine1.vertices[1].y, 6.25, 1e-6);
        // The extents hold the extension lines and the text above them.
        EXPECT_GT(m.dimText.extents.maxY, 6.25);
        EXPECT_NEAR(m.extents.maxY, m.dimText.extents.maxY, 1e-6);
        EXPECT_NEAR(m.extents.minY, 0, 1e-6);
    }
}

TEST(Dimension, AlignedLineRunsThroughItsPointWhereverAlongItThePointLies) {
    // Measured points (0, 0) and (6, 8): the line runs parallel to them at
    // the distance of the definition point, here 5 to the left and 3 along,
    // and the extension lines run square to it from the measured points.
    struct Case {
        double lx, ly;
        double sx, sy, ex, ey;  // the dimension line's start and end
    } cases[] = {
        {3.8, 13.4, -4, 3, 2, 11},   // off the perpendicular through (6, 8)
        {2, 11, -4, 3, 2, 11},       // on it
        {10.2, 3.6, 4.8, -3.6, 10.8, 4.4},  // 6 to the right, 1 back
    };
    for (const Case& c : cases) {
        mmDimension m = Make({1, 0, 0, 6, 8, c.lx, c.ly});
        SCOPED_TRACE(c.lx);
        EXPECT_NEAR(m.dimLineStart.x, c.sx, 1e-4);
        EXPECT_NEAR(m.dimLineStart.y, c.sy, 1e-4);
        EXPECT_NEAR(m.dimLine.vertices[0].x, c.ex, 1e-4);
        EXPECT_NEAR(m.dimLine.vertices[0].y, c.ey, 1e-4);
        EXPECT_EQ(CodePointsToUtf8(m.dimText.text), "10");
        // Each extension line is square to the measured stretch (6, 8).
        for (const mmObject* e : {&m.extLine1, &m.extLine2}) {
            const double dx = e->vertices[1].x - e->vertices[0].x, dy = e->vertices[1].y - e->vertices[0].y;
            EXPECT_NEAR(dx * 6 + dy * 8, 0, 1e-3);
        }
        // ... and runs from its origin past the line.
        EXPECT_NEAR(std::hypot(m.extLine1.vertices[1].x - c.sx, m.extLine1.vertices[1].y - c.sy), 1.25, 1e-4);
    }
}

TEST(Dimension, LinearMeasuresAcrossTheExtensionDirection) {
    mmDimension linear = Make({0, 0, 0, 10, 1, 10, 5});
    EXPECT_EQ(CodePointsToUtf8(linear.dimText.text), "10");
    EXPECT_NEAR(linear.dimLineStart.x, 0, 1e-6);
    EXPECT_NEAR(linear.dimLineStart.y, 5, 1e-6);
    mmDimension aligned = Make({1, 0, 0, 10, 1, 10, 5});
    EXPECT_EQ(CodePointsToUtf8(aligned.dimText.text), "10.05");  // the full length of B
}

TEST(Dimension, MeasurementTexts) {
    struct Case {
        double length;
        const char* text;
    } cases[] = {{12.3, "12.30"}, {12.004, "12"}, {11.999, "12.00"}, {0, "0"}};
    for (const Case& c : cases) {
        mmDimension m = Make({1, 0, 0, c.length, 0, c.length, 3});
        EXPECT_EQ(CodePointsToUtf8(m.dimText.text), c.text) << c.length;
    }
}

TEST(Dimension, ArrowheadsOpenAtFifteenDegrees) {
    mmDimension m = Make({1, 0, 0, 10, 0, 10, 5}, 1, 0);
    const double side = 1 / std::cos(0.2617993877991494);
    const Vertex2 tip = m.arrow1.vertices[1];
    EXPECT_NEAR(tip.x, 0, 1e-6);
    EXPECT_NEAR(tip.y, 5, 1e-6);
    for (int i : {0, 2}) {
        const Vertex2 w = m.arrow1.vertices[i];
        EXPECT_NEAR(std::hypot(w.x - tip.x, w.y - tip.y), side, 1e-5);
        EXPECT_NEAR(std::fabs(std::atan2(w.y - tip.y, w.x - tip.x)), 0.2617993877991494, 1e-5);
    }
    EXPECT_NEAR(m.arrow2.vertices[0].x, 10 - 1, 1e-5);  // pointing out at the other end
    // Ticks cross the end at 45 degrees.
    mmDimension t = Make({1, 0, 0, 10, 0, 10, 5}, 1, 1);
    EXPECT_NEAR(t.arrow1.vertices[0].x - 0, -(t.arrow1.vertices[2].x - 0), 1e-6);
    EXPECT_NEAR(t.arrow1.vertices[0].y - 5, t.arrow1.vertices[0].x, 1e-5);
}

TEST(Dimension, OrdinatesMeasureFromTheOrigin) {
    // Y ordinate: feature (3, 4), origin (0, 0), leader end (8, 6).
    mmDimension y = Make({6, 3, 4, 8, 6, 0, 0, 9, 6, false});
    EXPECT_EQ(CodePointsToUtf8(y.dimText.text), "4");
    EXPECT_EQ(y.dimText.rotation, 0);
    EXPECT_EQ(y.dimLine.vertices[0].x, 3);
    EXPECT_EQ(y.dimLine.vertices[1].x, 8 - 4 * 2.5);
    // X ordinate of the same feature: 3, text upright.
    mmDimension x = Make({6, 3, 4, 8, 6, 0, 0, 9, 6, true});
    EXPECT_EQ(CodePointsToUtf8(x.dimText.text), "3");
    EXPECT_EQ(x.dimText.rotation, 90);
    // Ordinates draw neither arrowheads nor the second extension line.
    RecordingCanvas c;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    y.Draw(c, pass, 10, 0, 0);
    EXPECT_EQ(c.Count(Op::Dots), 1u);  // only the first definition point
}

TEST(Dimension, TextDrawsInTheDimensionsLineWidth) {
    // The measuring step gives the parts the width of the dimension; its
    // text strokes its outline with it, whatever the text held.
    mmDimension m = Make({1, 0, 0, 10, 0, 10, 5});
    m.lineWidth = 3;
    m.dimText.lineWidth = 1;
    RecordingCanvas c;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    m.Settle(pass, 10);
    m.Draw(c, pass, 10, 0, 0);
    const auto strokes = c.Of(Op::Stroke);
    ASSERT_FALSE(strokes.empty());
    for (const RecordingCanvas::Shape* s : strokes) EXPECT_EQ(s->pen.width, 3.0f);
    // The text "10": its outline and its even-odd fill.
    const auto fills = c.Of(Op::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->rule, FillRule::EvenOdd);
    EXPECT_EQ(fills[0]->Polylines(), Glyphs().Record('1').contours.size() + Glyphs().Record('0').contours.size());
}

TEST(Dimension, OtherTypesShowOnlyTheirText) {
    mmDimension m;
    m.InitParts();
    m.dimType = 4;
    m.dimText.SetText("R5", Glyphs());
    m.dimText.SetHeight(2.5, Glyphs());
    m.dimText.Layout(Glyphs());
    EXPECT_TRUE(m.Generate(Glyphs()));
    EXPECT_EQ(CodePointsToUtf8(m.dimText.text), "R5");
    EXPECT_EQ(m.dimLine.vertices[0].x, 0);
    EXPECT_EQ(m.dimLine.vertices[1].x, 0);
}

TEST(Dimension, DegenerateDefinitionPoints) {
    mmDimension same = Make({1, 2, 2, 2, 2, 2, 2});
    EXPECT_EQ(CodePointsToUtf8(same.dimText.text), "0");
    for (const Vertex2& v : same.arrow1.vertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    mmDimension bad;
    bad.InitParts();
    bad.dimType = 1;
    bad.extOrigin1 = {std::numeric_limits<double>::quiet_NaN(), 0};
    EXPECT_FALSE(bad.Generate(Glyphs()));
}

TEST(Dimension, BlockTransformKeepsTheParts) {
    mmDimension m = Make({1, 0, 0, 10, 0, 10, 5});
    // In a block with base point (0, 5) inserted at (100, 0) and turned by 90 degrees.
    BlockTable blocks;
    auto block = std::make_shared<mmBlock>(L"D", 0, 0, 5);
    block->AddEntity(std::make_shared<mmDimension>(m));
    blocks[0] = block;
    mmBlockRef r;
    r.AddVertex(100, 0);
    r.SetBlockName(L"D");
    r.Scale(1, 1, false);
    r.Rotate(90, false);
    RecordingCanvas canvas;
    DrawPass pass(blocks, Glyphs());
    r.Draw(canvas, pass, 10, 0, 0);
    r.Settle(pass, 10);
    // The dimension line ran from (10, 0) to (0, 0) relative to the base point:
    // turned, it runs from (0, 10) to (0, 0), placed at x = 100. The extension
    // lines ran from y = -4.375 to 1.25: turned, from x = 104.375 to 98.75.
    // What the reference measured: the points of the shapes it drew.
    const std::vector<std::pair<double, double>> placed = PlacedPoints(canvas, 0, canvas.calls.size());
    ASSERT_FALSE(placed.empty());
    auto drawnAt = [&](double x, double y) {
        for (const auto& v : placed)
            if (std::fabs(v.first - x) < 1e-4 && std::fabs(v.second - y) < 1e-4) return true;
        return false;
    };
    EXPECT_TRUE(drawnAt(100, 10));
    EXPECT_TRUE(drawnAt(100, 0));
    for (double y : {0.0, 10.0}) {
        EXPECT_TRUE(drawnAt(104.375, y)) << y;
        EXPECT_TRUE(drawnAt(98.75, y)) << y;
    }
    // The reference's extents are those of everything it drew, the text
    // included: it stands above the dimension line, left of x = 100 once turned.
    Extents box{1e30, 1e30, -1e30, -1e30};
    for (const auto& v : placed) {
        box.minX = std::min(box.minX, v.first);
        box.minY = std::min(box.minY, v.second);
        box.maxX = std::max(box.maxX, v.first);
        box.maxY = std::max(box.maxY, v.second);
    }
    EXPECT_LT(box.minX, 100 - 0.625 - 2.5);
    EXPECT_NEAR(box.maxY, 10, 1e-5);
    EXPECT_NEAR(r.extents.minX, box.minX, 1e-4);
    EXPECT_NEAR(r.extents.minY, box.minY, 1e-4);
    EXPECT_NEAR(r.extents.maxX, box.maxX, 1e-4);
    EXPECT_NEAR(r.extents.maxY, box.maxY, 1e-4);
}

TEST(BlockText, TextInAScaledInsertGrowsWithIt) {
    BlockTable blocks;
    auto block = std::make_shared<mmBlock>(L"T", 0, 0, 0);
    auto text = std::make_shared<mmText>("AB", Glyphs());
    text->SetInsertionPoint(0, 0);
    text->SetHeight(1, Glyphs());
    text->Layout(Glyphs());
    block->AddEntity(text);
    blocks[0] = block;
    double along[2] = {0, 0};
    int k = 0;
    for (double scale : {1.0, 3.0}) {
        mmBlockRef r;
        r.AddVertex(0, 0);
        r.SetBlockName(L"T");
        r.Scale(scale, scale, false);
        r.Rotate(90, false);
        RecordingCanvas canvas;
        DrawPass pass(blocks, Glyphs());
        r.Settle(pass, 10);
        // Turned upright: the text runs up the y axis.
        along[k++] = r.extents.maxY - r.extents.minY;
        EXPECT_LT(r.extents.maxX - r.extents.minX, 1.2 * scale + 0.2) << scale;
        EXPECT_GT(along[k - 1], r.extents.maxX - r.extents.minX) << scale;
    }
    // The reference measures what the text draws under its transform: three
    // times as long (the points kept at each level of detail aside).
    EXPECT_NEAR(along[1], 3 * along[0], 1e-3 * along[1]);
}

TEST(BlockText, DimensionTextInAScaledInsertGrowsAndTurnsWithIt) {
    // An aligned dimension measuring 10 along x, its text "10" above the line.
    BlockTable blocks;
    auto block = std::make_shared<mmBlock>(L"D", 0, 0, 0);
    block->AddEntity(std::make_shared<mmDimension>(Make({1, 0, 0, 10, 0, 10, 5})));
    blocks[0] = block;
    // The text is the last part drawn: its glyph points are those of the
    // shapes between the last Translate and its fill, the last one.
    auto textSpan = [&](double sx, double sy, double degrees) {
        mmBlockRef r;
        r.AddVertex(0, 0);
        r.SetBlockName(L"D");
        r.Scale(sx, sy, false);
        r.Rotate(degrees, false);
        RecordingCanvas canvas;
        DrawPass pass(blocks, Glyphs());
        r.Draw(canvas, pass, 10, 0, 0);
        size_t last = 0, fill = 0;
        for (size_t i = 0; i < canvas.calls.size(); ++i) {
            if (canvas.calls[i].op == Op::Translate) last = i;
            if (canvas.calls[i].op == Op::Fill) fill = i;
        }
        Extents e{1e30, 1e30, -1e30, -1e30};
        for (const auto& v : PlacedPoints(canvas, last, fill + 1)) {
            e.minX = std::min(e.minX, v.first);
            e.minY = std::min(e.minY, v.second);
            e.maxX = std::max(e.maxX, v.first);
            e.maxY = std::max(e.maxY, v.second);
        }
        return e;
    };
    const Extents plain = textSpan(1, 1, 0), big = textSpan(3, 3, 0), upright = textSpan(3, 3, 90);
    const double w = plain.maxX - plain.minX, h = plain.maxY - plain.minY;
    ASSERT_GT(w, 1);
    ASSERT_GT(h, 1);
    EXPECT_NEAR(big.maxX - big.minX, 3 * w, 1e-3 * w);
    EXPECT_NEAR(big.maxY - big.minY, 3 * h, 1e-3 * h);
    // Turned upright the text runs up the y axis, as large as unturned.
    EXPECT_NEAR(upright.maxY - upright.minY, 3 * w, 1e-3 * w);
    EXPECT_NEAR(upright.maxX - upright.minX, 3 * h, 1e-3 * h);
    // The text is drawn under the reference's transform: a y scale alone
    // stretches it to twice the height at the same width, and a mirroring x
    // scale mirrors it at that size.
    const Extents tall = textSpan(1, 2, 0), mirrored = textSpan(-1, 2, 0);
    EXPECT_NEAR(tall.maxY - tall.minY, 2 * h, 1e-3 * h);
    EXPECT_NEAR(tall.maxX - tall.minX, w, 1e-3 * w);
    EXPECT_NEAR(mirrored.maxX - mirrored.minX, w, 1e-3 * w);
    EXPECT_NEAR(mirrored.maxY - mirrored.minY, 2 * h, 1e-3 * h);
    EXPECT_NEAR(mirrored.maxX, -tall.minX, 1e-3 * w);
}

TEST(Dimension, AngleTexts) {
    struct Case {
        double degrees;
        int decimals, unit;
        const char* text;  // UTF-8
    };
    const Case cases[] = {
        {45, 0, 0, "45\u00B0"},        {33.3333, 2, 0, "33.33\u00B0"}, {30.5, 0, 1, "31\u00B0"},
        {30.5, 1, 1, "30\u00B030'"},   {30.5042, 4, 1, "30\u00B030'15\""}, {90, 1, 2, "100.0g"},
        {180, 3, 3, "3.142r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePointsToUtf8(Cp1252ToCodePoints(AngleText(c.degrees * kPi / 180, c.decimals,
                                                                c.unit))),
                  c.text)
            << c.degrees << " " << c.unit;
}

namespace {

// An angle from three points about (0, 0): from +x to +y, the arc at radius 10.
mmDimension QuarterAngle(int arrowKind) {
    mmDimension m;
    m.InitParts();
    m.dimType = 5;
    m.curvePoint = {0, 0};
    m.extOrigin1 = {20, 0};
    m.extOrigin2 = {0, 20};
    m.dimLinePoint = {6, 8};
    m.arrowSize = 1;
    m.arrowKind = int16_t(arrowKind);
    m.textHeight = 2.5;
    m.textGap = 0.625;
    m.dimText.SetHeight(2.5, Glyphs());
    EXPECT_TRUE(m.Generate(Glyphs()));
    m.UpdateExtents();
    return m;
}

}  // namespace

TEST(Dimension, CurveKindsDrawFilledArrowheadsOrTicks) {
    mmDimension filled = QuarterAngle(0), ticks = QuarterAngle(1);
    ASSERT_TRUE(filled.PartsMade() && ticks.PartsMade());
    auto has = [](mmDimension& m, const mmObject* part) {
        const auto parts = m.DrawnParts();
        return std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    EXPECT_TRUE(has(filled, &filled.arrowFill1) && has(filled, &filled.arrowFill2));
    EXPECT_FALSE(has(filled, &filled.arrow1));
    EXPECT_TRUE(has(ticks, &ticks.arrow1) && has(ticks, &ticks.arrow2));
    EXPECT_FALSE(has(ticks, &ticks.arrowFill1));
    // The arrowhead's tip is the arc's end (10, 0); its body runs up along the
    // arc's tangent, one arrow size long. The tick crosses the tip at 45 degrees.
    const Vertex2 tip = filled.arrowFill1.vertices[0];
    EXPECT_NEAR(tip.x, 10, 1e-9);
    EXPECT_NEAR(tip.y, 0, 1e-9);
    EXPECT_NEAR(filled.arrowFill1.vertices[1].y, 1, 1e-9);
    EXPECT_NEAR(filled.arrowFill1.vertices[3].y, 1, 1e-9);
    const Vertex2 a = ticks.arrow1.vertices[0], b = ticks.arrow1.vertices[2];
    EXPECT_NEAR((a.x + b.x) / 2, 10, 1e-9);
    EXPECT_NEAR(std::fabs(a.x - b.x), std::fabs(a.y - b.y), 1e-9);
    // What the filled kind emits: the arc, then the two arrowheads filled
    // as pieces (the text's glyphs are even-odd fills of their own).
    RecordingCanvas canvas;
    BlockTable blocks;
    DrawPass pass(blocks, Glyphs());
    filled.Draw(canvas, pass, 10, 0, 0);
    std::vector<const RecordingCanvas::Shape*> heads;
    for (const RecordingCanvas::Shape* f : canvas.Of(Op::Fill))
        if (f->rule == FillRule::Pieces) heads.push_back(f);
    ASSERT_EQ(heads.size(), 2u);
    ASSERT_FALSE(canvas.Of(Op::Stroke).empty());
    EXPECT_LT(canvas.Of(Op::Stroke).front()->call, heads.front()->call);
}

TEST(Dimension, MirroredAngleKeepsItsArcOnItsLines) {
    mmDimension m = QuarterAngle(0);
    // x' = -x: the quarter from +x to +y becomes the one from +y to -x.
    m.TransformPoints(-1, 0, 0, 1, 0, 0, 0);
    EXPECT_NEAR(m.dimArc.radius, 10, 1e-9);
    const double s = m.dimArc.startAngle, e = m.dimArc.endAngle;
    EXPECT_NEAR(std::cos(s * kPi / 180), 0, 1e-9);
    EXPECT_NEAR(std::sin(s * kPi / 180), 1, 1e-9);
    EXPECT_NEAR(std::cos(e * kPi / 180), -1, 1e-9);
    EXPECT_NEAR(m.dimArc.extents.minX, -10, 1e-9);
    EXPECT_NEAR(m.dimArc.extents.maxX, 0, 1e-9);
    EXPECT_LT(m.extents.minX, -9.9);
}
