/*
 * Checks how block references, and the entities inside their blocks, are placed, measured and
 * limited when they are drawn. A test fills a block table, points a reference at a block by name,
 * and has the reference settled and drawn through a DrawPass into a recording canvas. The recorded
 * shapes are flattened into absolute points, so the expected numbers can be worked out by hand
 * from base point, scale, rotation and insertion point. The budget tests make their own passes
 * instead, because the work counter belongs to a pass and has to be read or spent across several
 * references.
 */
#include "drawing/DrawingDatabase.h"
#include "entities/DrawPass.h"
#include "entities/mmArc.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmCircle.h"
#include "entities/mmHatch.h"
#include "entities/mmLine.h"
#include "entities/mmPointObj.h"
#include "entities/mmPolyline.h"
#include "entities/mmSpline.h"
#include "entities/mmText.h"
#include "entities/mmViewport.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>

namespace {

using Op = RecordingCanvas::Op;

struct Pt {
    double x, y;
};

// The polylines and loops of a recording's shapes, one per polyline, in
// absolute coordinates.
std::vector<std::vector<Pt>> Primitives(const RecordingCanvas& c) {
    // The points come from the placed coordinates, after the transforms in force when the shape
    // was drawn, so a test compares final positions and not the block's local ones. A stroke that
    // holds two polylines gives two entries here.
    std::vector<std::vector<Pt>> out;
    for (const RecordingCanvas::Shape& shape : c.shapes)
        for (size_t i = 0; i < shape.Polylines(); ++i) {
            out.emplace_back();
            for (const RecordingCanvas::Placed& p : shape.Part(i)) out.back().push_back({p.x, p.y});
        }
    return out;
}

// The extents are computed once both vertices are in, so that they cover the whole line.
std::shared_ptr<mmLine> Line(double x0, double y0, double x1, double y1) {
    auto l = std::make_shared<mmLine>();
    l->AddVertex(x0, y0);
    l->AddVertex(x1, y1);
    l->UpdateExtents();
    return l;
}

// The table, glyph cache and canvas outlive a single draw, so a test can draw several references
// over the same blocks and look at the raw calls afterwards.
struct Scene {
    BlockTable blocks;
    GlyphCache glyphs;
    RecordingCanvas canvas;
    // The table's size before the insertion serves as both the block's number and its key, so keys
    // run 0, 1, 2 in order of creation. The name is not the key, which lets a test register two
    // blocks of one name. The returned pointer is shared with the table, so entities added later
    // are seen by the next draw.
    std::shared_ptr<mmBlock> Block(const std::wstring& name, double bx = 0, double by = 0) {
        auto b = std::make_shared<mmBlock>(name, uint32_t(blocks.size()), bx, by);
        blocks[int32_t(blocks.size())] = b;
        return b;
    }
    // Settles the entity (its extents and visibility) as the measuring
    // step does, then draws it at the same scale.
    std::vector<std::vector<Pt>> Draw(mmObject& o) {
        // The recording is emptied first, so the result and whatever a test then reads from the
        // canvas belong to this draw alone.
        canvas.calls.clear();
        canvas.shapes.clear();
        // Measuring gets a pass of its own, so the work it counts is not taken from the budget of
        // the drawing pass below.
        DrawPass measuring(blocks, glyphs);
        o.Settle(measuring, 10);
        DrawPass pass(blocks, glyphs);
        o.Draw(canvas, pass, 10, 0, 0);
        return Primitives(canvas);
    }
};

// Only the block's name is given here. The lookup happens at drawing time, so a reference may name
// a block that is created later, or one that never exists.
mmBlockRef Insert(const std::wstring& name, double x, double y, double sx = 1, double sy = 1, double rot = 0) {
    mmBlockRef r;
    r.AddVertex(x, y);
    r.SetBlockName(name);
    r.Scale(sx, sy, false);
    r.Rotate(rot, false);
    return r;
}

}  // namespace

// The block's line ends at (1, 0). Scaling comes before rotation: with scales 2 and 1 the end goes
// to (2, 0), a quarter turn takes it to (0, 2), and the insertion point to (10, 12). In the
// opposite order the second case would end at y 11 and the third at y 12, so the uneven scales are
// what pin the order down.
TEST(BlockRef, ScaledAndRotatedLine) {
    struct Case {
        double sx, sy, endX, endY;
    } cases[] = {{2, 2, 10, 12}, {2, 1, 10, 12}, {1, 2, 10, 11}};
    for (const Case& c : cases) {
        Scene s;
        s.Block(L"B")->AddEntity(Line(0, 0, 1, 0));
        mmBlockRef r = Insert(L"B", 10, 10, c.sx, c.sy, 90);
        auto prims = s.Draw(r);
        ASSERT_EQ(prims.size(), 1u);
        ASSERT_EQ(prims[0].size(), 2u);
        EXPECT_NEAR(prims[0][0].x, 10, 1e-5);
        EXPECT_NEAR(prims[0][0].y, 10, 1e-5);
        EXPECT_NEAR(prims[0][1].x, c.endX, 1e-5) << c.sx << "," << c.sy;
        EXPECT_NEAR(prims[0][1].y, c.endY, 1e-5) << c.sx << "," << c.sy;
        EXPECT_NEAR(r.extents.maxY, c.endY, 1e-5);
        EXPECT_TRUE(r.visible);
    }
}

// A unit circle under scales 3 and 2 has half-axes 3 and 2. The scene draws at 10 pixels a unit,
// so the quarter pixel allowed for the chords is 0.25 / 10 = 0.025 units.
TEST(BlockRef, CircleBecomesAnEllipseUnderAnUnevenScale) {
    Scene s;
    auto circle = std::make_shared<mmCircle>();
    circle->AddVertex(0, 0);
    circle->SetRadius(1);
    s.Block(L"C")->AddEntity(circle);
    mmBlockRef r = Insert(L"C", 0, 0, 3, 2);
    auto prims = s.Draw(r);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_NEAR(prims[0][0].y, 2, 1e-5);  // the outline starts at the top
    // Within the quarter pixel its chords may lie inside the curve.
    EXPECT_NEAR(r.extents.maxX, 3, 0.025);
    EXPECT_NEAR(r.extents.minY, -2, 0.025);
}

TEST(BlockRef, BlockEntitiesAreDrawnUnderTheTransformNotCopied) {
    // The reference pushes its transform: the block's own entity is drawn,
    // as it is, however many references draw it.
    Scene s;
    auto line = Line(1, 0, 2, 0);
    s.Block(L"B")->AddEntity(line);
    // From the local line (1, 0) to (2, 0), scale 2 gives 2 and 4 along x, the quarter turn puts
    // them on y, and the insertion point makes them (10, 12) and (10, 14). A transform written
    // back into the block's line would add up from one round to the next and move the later
    // results.
    for (int i = 0; i < 3; ++i) {
        mmBlockRef r = Insert(L"B", 10, 10, 2, 2, 90);
        auto prims = s.Draw(r);
        ASSERT_EQ(prims.size(), 1u);
        EXPECT_NEAR(prims[0][0].x, 10, 1e-5);
        EXPECT_NEAR(prims[0][0].y, 12, 1e-5);
        EXPECT_NEAR(prims[0][1].y, 14, 1e-5);
    }
    EXPECT_EQ(line.use_count(), 2);  // the block's and this test's
    EXPECT_EQ(line->vertices[0].x, 1);
    EXPECT_EQ(line->vertices[1].x, 2);
    // The canvas still holds the calls of the last round only, so the rotation and the scale are
    // looked for in a single draw.
    bool rotated = false, scaled = false;
    for (const auto& c : s.canvas.calls) {
        rotated |= c.op == Op::Rotate && c.a == 90;
        scaled |= c.op == Op::Scale && c.a == 2 && c.b == 2;
    }
    EXPECT_TRUE(rotated);
    EXPECT_TRUE(scaled);
}

// The arc runs from 0 to 90 degrees in its block. The reference's quarter turn moves it to 90 to
// 180, so it starts at (0, 1) and ends at (-1, 0).
TEST(BlockRef, ArcAnglesTurnWithTheInsert) {
    Scene s;
    auto arc = std::make_shared<mmArc>();
    arc->AddVertex(0, 0);
    arc->SetRadius(1);
    arc->SetStartAngle(0);
    arc->SetEndAngle(90);
    s.Block(L"A")->AddEntity(arc);
    mmBlockRef r = Insert(L"A", 0, 0, 1, 1, 90);
    auto prims = s.Draw(r);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_NEAR(prims[0].front().x, 0, 1e-5);  // 90 degrees
    EXPECT_NEAR(prims[0].front().y, 1, 1e-5);
    EXPECT_NEAR(prims[0].back().x, -1, 1e-5);  // 180 degrees
    EXPECT_NEAR(prims[0].back().y, 0, 1e-5);
}

TEST(BlockRef, MirroredArcStaysOnItsSide) {
    // An arc over the right half (-90..90) mirrored by x scale -1 covers the left half.
    Scene s;
    auto arc = std::make_shared<mmArc>();
    arc->AddVertex(0, 0);
    arc->SetRadius(1);
    arc->SetStartAngle(-90);
    arc->SetEndAngle(90);
    s.Block(L"A")->AddEntity(arc);
    mmBlockRef r = Insert(L"A", 0, 0, -1, 1);
    auto prims = s.Draw(r);
    ASSERT_EQ(prims.size(), 1u);
    // Mirroring turns each x into -x. Every point is tested, not just the ends, because both ends
    // lie on x 0 and would look the same had the arc bulged to the wrong side.
    for (const Pt& p : prims[0]) EXPECT_LE(p.x, 1e-5);
    // The extents are those of the drawn (single-precision) outline.
    EXPECT_NEAR(r.extents.minX, -1, 1e-6);
    EXPECT_NEAR(r.extents.maxX, 0, 1e-6);
}

// The base point is taken off before the insertion point is added: (6, 5) less (5, 5) is (1, 0),
// and with (100, 0) that makes (101, 0). A name that differs only in case finds no block, which
// leaves the reference invisible and is not an error.
TEST(BlockRef, BasePointAndCaseSensitiveNames) {
    Scene s;
    s.Block(L"Door", 5, 5)->AddEntity(Line(6, 5, 6, 6));
    mmBlockRef r = Insert(L"Door", 100, 0);
    auto prims = s.Draw(r);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_NEAR(prims[0][0].x, 101, 1e-9);
    EXPECT_NEAR(prims[0][0].y, 0, 1e-9);

    mmBlockRef other = Insert(L"DOOR", 100, 0);
    EXPECT_TRUE(s.Draw(other).empty());
    EXPECT_FALSE(other.visible);
}

TEST(BlockRef, NameIndexFindsWhatTheTableWalkFinds) {
    // Two blocks of one name (the first in table order is drawn), a null
    // entry, and a reference nested in a block.
    Scene s;
    s.Block(L"A")->AddEntity(Line(1, 0, 1, 1));
    s.blocks[int32_t(s.blocks.size())] = nullptr;
    s.Block(L"A")->AddEntity(Line(5, 0, 5, 1));
    s.Block(L"Outer")->AddEntity(std::make_shared<mmBlockRef>(Insert(L"A", 10, 0)));
    auto draw = [&](const std::wstring& name) {
        mmBlockRef r = Insert(name, 0, 0);
        return s.Draw(r);
    };
    const auto a = draw(L"A"), outer = draw(L"Outer");
    ASSERT_EQ(a.size(), 1u);
    // x 1 belongs to the first block named A; the second would give 5. The nested reference has to
    // pick the same one, hence 10 + 1 = 11 below.
    EXPECT_NEAR(a[0][0].x, 1, 1e-9);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_NEAR(outer[0][0].x, 11, 1e-9);
    EXPECT_TRUE(draw(L"a").empty());
    // Each pass indexes the table as it is: a block added between passes is found.
    s.Block(L"Later")->AddEntity(Line(3, 0, 3, 1));
    EXPECT_EQ(draw(L"Later").size(), 1u);
}

TEST(BlockRef, WhiteChildIsDrawnBlackOnWhite) {
    Scene s;
    auto l = Line(0, 0, 1, 0);
    l->rgb = 0xFFFFFF;
    s.Block(L"W")->AddEntity(l);
    mmBlockRef r = Insert(L"W", 0, 0);
    s.Draw(r);
    bool black = false;
    // The flag is assigned and not or-ed, so the last colour set before the drawing ends decides,
    // not just any black on the way.
    for (const auto& c : s.canvas.calls)
        if (c.op == Op::Color) black = c.a == 0 && c.b == 0 && c.c == 0;
    EXPECT_TRUE(black);
}

TEST(BlockRef, NestedInsertsCompose) {
    Scene s;
    s.Block(L"Inner")->AddEntity(Line(0, 0, 1, 0));
    auto nested = std::make_shared<mmBlockRef>(Insert(L"Inner", 1, 0, 2, 2, 0));
    s.Block(L"Outer")->AddEntity(nested);
    mmBlockRef r = Insert(L"Outer", 10, 0, 1, 1, 90);
    auto prims = s.Draw(r);
    ASSERT_EQ(prims.size(), 1u);
    // Inner line (0,0)-(1,0), scaled 2 and moved to (1, 0), then rotated 90 and moved to (10, 0).
    EXPECT_NEAR(prims[0][0].x, 10, 1e-5);
    EXPECT_NEAR(prims[0][0].y, 1, 1e-5);
    EXPECT_NEAR(prims[0][1].x, 10, 1e-5);
    EXPECT_NEAR(prims[0][1].y, 3, 1e-5);
    // A block made only of a nested reference takes the extents the nested one drew.
    EXPECT_TRUE(r.visible);
    EXPECT_NEAR(r.extents.minX, 10, 1e-5);
    EXPECT_NEAR(r.extents.minY, 1, 1e-5);
    EXPECT_NEAR(r.extents.maxY, 3, 1e-5);
}

// Drawing A meets A again directly and once more through B. A block already being drawn is not
// entered a second time, so the branches end there, while B, which is not yet open, is still drawn
// at (0, 2). Its line therefore ends at (2, 2).
TEST(BlockRef, SelfInsertingBlocksStop) {
    Scene s;
    auto a = s.Block(L"A");
    auto b = s.Block(L"B");
    a->AddEntity(Line(0, 0, 1, 0));
    a->AddEntity(std::make_shared<mmBlockRef>(Insert(L"A", 0, 1)));  // directly
    a->AddEntity(std::make_shared<mmBlockRef>(Insert(L"B", 0, 2)));
    b->AddEntity(Line(0, 0, 2, 0));
    b->AddEntity(std::make_shared<mmBlockRef>(Insert(L"A", 0, 3)));  // through B
    mmBlockRef r = Insert(L"A", 0, 0);
    auto prims = s.Draw(r);
    // A's line, and B's line inside A; nothing further down either branch.
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_NEAR(prims[1][1].x, 2, 1e-9);
    EXPECT_NEAR(prims[1][1].y, 2, 1e-9);
    EXPECT_TRUE(r.visible);
    EXPECT_NEAR(r.extents.maxX, 2, 1e-9);  // B's line, drawn inside A
    EXPECT_NEAR(r.extents.maxY, 2, 1e-9);
}

TEST(BlockRef, DeepChainsStopAtTheNestingLimit) {
    Scene s;
    // The chain is ten blocks longer than the limit and each block holds one line, so the number
    // of lines drawn equals the number of levels entered.
    const int levels = DrawPass::kMaxNesting + 10;
    for (int i = 0; i < levels; ++i) {
        auto b = s.Block(L"L" + std::to_wstring(i));
        b->AddEntity(Line(0, 0, 1, 0));
        if (i + 1 < levels) b->AddEntity(std::make_shared<mmBlockRef>(Insert(L"L" + std::to_wstring(i + 1), 0, 1)));
    }
    mmBlockRef r = Insert(L"L0", 0, 0);
    EXPECT_EQ(s.Draw(r).size(), size_t(DrawPass::kMaxNesting));
}

TEST(BlockRef, BadScalesDrawNothingOrDegenerate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero and negative scales are accepted and must leave finite extents, since one bad value
    // would spread into the frame of the whole drawing. A scale that is not a number or is
    // infinite makes the reference invisible.
    struct Case {
        double sx, sy;
        bool visible;
    } cases[] = {{0, 0, true}, {-1, -1, true}, {nan, 1, false}, {1, std::numeric_limits<double>::infinity(), false}};
    for (const Case& c : cases) {
        Scene s;
        s.Block(L"B")->AddEntity(Line(0, 0, 1, 0));
        mmBlockRef r = Insert(L"B", 5, 5, c.sx, c.sy);
        s.Draw(r);
        EXPECT_EQ(bool(r.visible), c.visible) << c.sx << "," << c.sy;
        if (c.visible) {
            EXPECT_TRUE(std::isfinite(r.extents.minX));
        }
    }
}

TEST(BlockRef, SplineChildMovesWithItsVertices) {
    Scene s;
    auto sp = std::make_shared<mmSpline>();
    const float pts[4][2] = {{5, 5}, {6, 7}, {8, 7}, {9, 5}};
    for (auto& p : pts) {
        sp->AddVertex(p[0], p[1]);
        sp->AddControlPoint(p[0], p[1]);
    }
    // Four control points and eight knots make a cubic, and the fourfold end knots make the curve
    // pass through its first and last control points. Less the base point these are (0, 0) and (4,
    // 0), and the quarter turn takes the latter to (0, 4).
    for (float k : {0, 0, 0, 0, 1, 1, 1, 1}) sp->AddKnot(k);
    sp->UpdateExtents();
    s.Block(L"S", 5, 5)->AddEntity(sp);
    mmBlockRef r = Insert(L"S", 0, 0, 1, 1, 90);
    auto prims = s.Draw(r);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_NEAR(prims[0].front().x, 0, 1e-5);
    EXPECT_NEAR(prims[0].front().y, 0, 1e-5);
    EXPECT_NEAR(prims[0].back().x, 0, 1e-5);
    EXPECT_NEAR(prims[0].back().y, 4, 1e-5);
}

TEST(BlockRef, PointsOfABlockAreDrawnAndItsViewportsAreNot) {
    Scene s;
    auto pt = std::make_shared<mmPointObj>();
    pt->AddVertex(1, 1);
    pt->UpdateExtents();
    auto vp = std::make_shared<mmViewport>();
    for (auto p : {Pt{0, 0}, {1, 0}, {1, 1}, {0, 1}}) vp->AddVertex(p.x, p.y);
    vp->UpdateExtents();
    auto b = s.Block(L"P");
    // The viewport stays in the block when the point is added later, so the single stroke counted
    // at the end also shows that its outline is still left out.
    b->AddEntity(vp);
    mmBlockRef only = Insert(L"P", 0, 0);
    EXPECT_TRUE(s.Draw(only).empty()) << "a viewport alone";
    EXPECT_FALSE(only.visible);
    b->AddEntity(pt);
    mmBlockRef r = Insert(L"P", 5, 0);
    s.Draw(r);
    // The point: its dot and its ring, at (6, 1).
    ASSERT_EQ(s.canvas.Of(RecordingCanvas::Op::Dots).size(), 1u);
    EXPECT_EQ(s.canvas.Of(RecordingCanvas::Op::Stroke).size(), 1u);
    EXPECT_TRUE(r.visible);
    EXPECT_NEAR(r.GetExtents(0, 0).minX, 6, 0.1);
    EXPECT_NEAR(r.GetExtents(0, 0).maxY, 1, 0.1);
}

// Drawn by itself and not from inside a block, a viewport does show its outline: four corners come
// out as five points, the last repeating the first. With no corners the extents keep their empty
// values and nothing is drawn.
TEST(Viewport, OutlineIsClosed) {
    mmViewport v;
    for (auto p : {Pt{3, 4}, {7, 4}, {7, 6}, {3, 6}}) v.AddVertex(p.x, p.y);
    v.UpdateExtents();
    Scene s;
    auto prims = s.Draw(v);
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].size(), 5u);
    EXPECT_EQ(prims[0][4].x, 3);
    EXPECT_EQ(prims[0][4].y, 4);
    EXPECT_EQ(v.extents.minX, 3);
    EXPECT_EQ(v.extents.maxY, 6);
    mmViewport empty;
    empty.UpdateExtents();
    EXPECT_EQ(empty.extents.minX, kEmptyMin);
    EXPECT_EQ(empty.extents.maxX, kEmptyMax);
    EXPECT_TRUE(s.Draw(empty).empty());
}

TEST(BlockRef, FanOutBombStopsAtTheWorkBudget) {
    // Each level inserts the next one eight times: 8^16 leaf lines unbounded.
    Scene s;
    const int levels = DrawPass::kMaxNesting;
    for (int i = 0; i < levels; ++i) {
        auto b = s.Block(L"F" + std::to_wstring(i));
        b->AddEntity(Line(0, 0, 1, 0));
        if (i + 1 < levels)
            for (int k = 0; k < 8; ++k) b->AddEntity(std::make_shared<mmBlockRef>(Insert(L"F" + std::to_wstring(i + 1), k, 1)));
    }
    // One pass is kept for both references below, since the budget is counted per pass.
    DrawPass pass(s.blocks, s.glyphs);
    mmBlockRef r = Insert(L"F0", 0, 0);
    r.Settle(pass, 1);
    EXPECT_TRUE(r.visible);
    EXPECT_GE(pass.work, DrawPass::kMaxWork);
    EXPECT_LE(pass.work, DrawPass::kMaxWork + 8);  // no more than the entity that spent it
    // The budget is spent: a further reference of the same pass draws nothing.
    mmBlockRef again = Insert(L"F0", 0, 0);
    again.Settle(pass, 1);
    EXPECT_FALSE(again.visible);
    // The next pass has the whole budget again.
    DrawPass next(s.blocks, s.glyphs);
    // The name relies on the loop above having made at least 16 levels. With a smaller kMaxNesting
    // there would be no such block and the reference would stay invisible.
    mmBlockRef fresh = Insert(L"F15", 0, 0);
    fresh.Settle(next, 1);
    EXPECT_TRUE(fresh.visible);
}

TEST(BlockRef, EveryDrawPassDrawsTheSameReferences) {
    // Two references that together do a little over half the work budget:
    // the measuring pass and the final pass must both draw every polyline.
    // Counts the polylines stroked.
    struct CountingCanvas final : SinkCanvas {
        CountingCanvas() { discards_ = false; }
        size_t begins = 0;  // polylines drawn
        // One stroke can carry several polylines, so its count is added and not 1.
        void StrokePlaced(const PlacedShape& s, bool, bool, const Pen&) override { begins += s.count; }
    };
    const size_t leafLines = 100, leafRefs = 400, topRefs = 2, points = 100;
    // A reference inside a block costs one, a polyline one more than its points.
    const size_t perPass = topRefs * (leafRefs + leafRefs * leafLines * (points + 1));
    // These two checks keep the test meaningful if the budget is changed: one pass must fit in it,
    // and two passes must not. Only then does a budget carried over from measuring to drawing show
    // up as missing polylines.
    ASSERT_GT(2 * perPass, DrawPass::kMaxWork);
    ASSERT_LE(perPass, DrawPass::kMaxWork);

    DrawingDatabase db;
    db.ResetDrawing(false, false);
    auto leaf = std::make_shared<mmBlock>(L"Leaf", 1, 0, 0);
    for (size_t i = 0; i < leafLines; ++i) {
        auto strip = std::make_shared<mmPolyline>();
        for (size_t k = 0; k < points; ++k) strip->AddVertex(double(k) * 0.01, double(i) + double(k % 2) * 0.01);
        strip->UpdateExtents();
        leaf->AddEntity(strip);
    }
    auto big = std::make_shared<mmBlock>(L"Big", 2, 0, 0);
    for (size_t i = 0; i < leafRefs; ++i) big->AddEntity(std::make_shared<mmBlockRef>(Insert(L"Leaf", double(i), 0)));
    db.AddBlock(leaf);
    db.AddBlock(big);
    for (size_t i = 0; i < topRefs; ++i) db.AppendEntity(std::make_shared<mmBlockRef>(Insert(L"Big", 0, 2000.0 * i)));

    // The measuring step's budget, then a draw pass's.
    const Extents frame = MeasureDrawing(db);
    for (const EntityPtr& e : db.entities) EXPECT_TRUE(e->visible);
    const View view = FitView(1460, 1460, frame);
    for (const char* pass : {"first", "second"}) {
        CountingCanvas canvas;
        DrawLoop(db, view, canvas);
        EXPECT_EQ(canvas.begins, topRefs * leafRefs * leafLines) << pass;
    }
    for (const EntityPtr& e : db.entities) EXPECT_TRUE(e->visible);
}

TEST(BlockRef, BudgetCountsTheWorkDone) {
    // References of one pass draw until the work they did reaches the budget:
    // a block of one heavy polyline, and a block of many light circles, each
    // of which emits many vertices.
    Scene s;
    auto heavy = std::make_shared<mmPolyline>();
    for (int i = 0; i < 100000; ++i) heavy->AddVertex(i * 1e-3, (i % 2) * 1e-3);
    heavy->UpdateExtents();
    s.Block(L"Heavy")->AddEntity(heavy);
    auto rings = s.Block(L"Rings");
    for (int i = 0; i < 1000; ++i) {
        auto c = std::make_shared<mmCircle>();
        c->AddVertex(i * 100, 0);
        c->SetRadius(50);  // 50 pixels at the scale drawn: many vertices each
        rings->AddEntity(c);
    }
    for (const wchar_t* name : {L"Heavy", L"Rings"}) {
        SCOPED_TRACE(std::wstring(name).size());
        // A pass used for one reference alone gives the cost of drawing it, whatever the block
        // holds.
        DrawPass one(s.blocks, s.glyphs);
        mmBlockRef first = Insert(name, 0, 0);
        first.Settle(one, 1);
        const uint64_t perReference = one.work;
        ASSERT_GT(perReference, 1000u);

        DrawPass pass(s.blocks, s.glyphs);
        uint64_t visible = 0;
        // The loop has to offer more references than the budget can pay for, or the count would
        // stop at 2,000 and say nothing about the limit.
        for (int i = 0; i < 2000; ++i) {
            mmBlockRef r = Insert(name, 0, 0);
            r.Settle(pass, 1);
            visible += r.visible;
        }
        // Every reference begun before the budget was spent drew; none after.
        EXPECT_EQ(visible, (DrawPass::kMaxWork + perReference - 1) / perReference);
    }
}

TEST(BlockRef, RepeatedDrawsEmitTheSameCalls) {
    // Drawing the same reference twice emits exactly the same.
    Scene s;
    auto inner = s.Block(L"In");
    inner->AddEntity(Line(0, 0, 1, 0));
    auto arc = std::make_shared<mmArc>();
    arc->AddVertex(1, 1);
    arc->SetRadius(0.5);
    arc->SetStartAngle(10);
    arc->SetEndAngle(200);
    inner->AddEntity(arc);
    auto outer = s.Block(L"Out", 1, 1);
    auto circle = std::make_shared<mmCircle>();
    circle->AddVertex(2, 2);
    circle->SetRadius(1);
    outer->AddEntity(circle);
    outer->AddEntity(Line(1, 1, 3, 2));
    outer->AddEntity(std::make_shared<mmBlockRef>(Insert(L"In", 2, 1, 2, -1, 30)));
    outer->AddEntity(std::make_shared<mmBlockRef>(Insert(L"In", -2, 1, 1, 1, 0)));
    // Each call builds a new reference and a new pass, but the blocks are shared, so a draw that
    // altered a block's entities would make the second recording differ. The tuple takes copies,
    // which is needed because the next call clears the canvas.
    auto first = [&] {
        mmBlockRef r = Insert(L"Out", 5, 5, 1.5, 1.5, 45);
        s.canvas.calls.clear();
        s.canvas.shapes.clear();
        DrawPass pass(s.blocks, s.glyphs);
        r.Draw(s.canvas, pass, 100, 0, 0);
        return std::make_tuple(s.canvas.calls, s.canvas.shapes, r.extents);
    };
    const auto a = first();
    const auto b = first();
    const auto& callsA = std::get<0>(a);
    const auto& callsB = std::get<0>(b);
    // The sizes are asserted before the loops, since the loops index both recordings by the length
    // of the first. Values are compared exactly, with no tolerance, as the same arithmetic on the
    // same input must give the same bits.
    ASSERT_EQ(callsA.size(), callsB.size());
    for (size_t i = 0; i < callsA.size(); ++i) {
        EXPECT_EQ(int(callsA[i].op), int(callsB[i].op)) << i;
        EXPECT_EQ(callsA[i].a, callsB[i].a) << i;
        EXPECT_EQ(callsA[i].b, callsB[i].b) << i;
        EXPECT_EQ(callsA[i].c, callsB[i].c) << i;
    }
    const auto& shapesA = std::get<1>(a);
    const auto& shapesB = std::get<1>(b);
    ASSERT_EQ(shapesA.size(), shapesB.size());
    size_t points = 0;
    for (size_t i = 0; i < shapesA.size(); ++i) {
        EXPECT_EQ(shapesA[i].ends, shapesB[i].ends) << i;
        EXPECT_EQ(shapesA[i].closed, shapesB[i].closed) << i;
        EXPECT_EQ(shapesA[i].pen.width, shapesB[i].pen.width) << i;
        ASSERT_EQ(shapesA[i].points.size(), shapesB[i].points.size()) << i;
        for (size_t k = 0; k < shapesA[i].points.size(); ++k) {
            EXPECT_EQ(shapesA[i].points[k].x, shapesB[i].points[k].x) << i << " " << k;
            EXPECT_EQ(shapesA[i].points[k].y, shapesB[i].points[k].y) << i << " " << k;
        }
        points += shapesA[i].points.size();
    }
    EXPECT_EQ(std::get<2>(a).minX, std::get<2>(b).minX);
    EXPECT_EQ(std::get<2>(a).maxY, std::get<2>(b).maxY);
    // Two empty recordings would also be equal, so this makes sure that something was drawn.
    EXPECT_GT(points, 100u);
}
