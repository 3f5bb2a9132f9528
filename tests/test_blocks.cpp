#include "drawing/DrawingDatabase.h"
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
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

using Op = RecordingCanvas::Op;

struct Pt {
    double x, y;
};

// Replays a recording's translations onto its vertices: one primitive per
// Begin/End pair, in absolute coordinates.
std::vector<std::vector<Pt>> Primitives(const RecordingCanvas& c) {
    std::vector<std::vector<Pt>> out;
    std::vector<Pt> stack{{0, 0}};
    bool open = false;
    for (const auto& call : c.calls) {
        switch (call.op) {
        case Op::PushMatrix: stack.push_back(stack.back()); break;
        case Op::PopMatrix: stack.pop_back(); break;
        case Op::Translate: stack.back().x += call.a, stack.back().y += call.b; break;
        case Op::Begin: out.emplace_back(), open = true; break;
        case Op::End: open = false; break;
        case Op::Vertex:
            if (!open) out.emplace_back(), open = true;
            out.back().push_back({stack.back().x + call.a, stack.back().y + call.b});
            break;
        default: break;
        }
    }
    return out;
}

std::shared_ptr<mmLine> Line(double x0, double y0, double x1, double y1) {
    auto l = std::make_shared<mmLine>();
    l->AddVertex(x0, y0);
    l->AddVertex(x1, y1);
    l->UpdateGrips();
    l->UpdateExtents();
    return l;
}

struct Scene {
    BlockTable blocks;
    GlyphCache glyphs;
    RecordingCanvas canvas;
    std::shared_ptr<mmBlock> Block(const std::wstring& name, double bx = 0, double by = 0) {
        auto b = std::make_shared<mmBlock>(name, uint32_t(blocks.size()), bx, by);
        blocks[int32_t(blocks.size())] = b;
        return b;
    }
    std::vector<std::vector<Pt>> Draw(mmObject& o) {
        canvas.calls.clear();
        o.Draw(canvas, blocks, glyphs, 0, 10, prim::LineStrip, 0, 0);
        return Primitives(canvas);
    }
};

mmBlockRef Insert(const std::wstring& name, double x, double y, double sx = 1, double sy = 1, double rot = 0) {
    mmBlockRef r;
    r.AddVertex(x, y);
    r.SetBlockName(name);
    r.Scale(sx, sy, false);
    r.Rotate(rot, false);
    r.UpdateGrips();
    return r;
}

}  // namespace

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

TEST(BlockRef, CircleRadiusFollowsTheYScale) {
    Scene s;
    auto circle = std::make_shared<mmCircle>();
    circle->AddVertex(0, 0);
    circle->SetRadius(1);
    s.Block(L"C")->AddEntity(circle);
    mmBlockRef r = Insert(L"C", 0, 0, 3, 2);
    auto prims = s.Draw(r);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_NEAR(prims[0][0].y, 2, 1e-5);  // the outline starts at the top
    EXPECT_NEAR(r.extents.maxX, 2, 1e-9);
}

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
    for (const Pt& p : prims[0]) EXPECT_LE(p.x, 1e-5);
    EXPECT_NEAR(r.extents.minX, -1, 1e-9);
    EXPECT_NEAR(r.extents.maxX, 0, 1e-9);
}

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
    EXPECT_NEAR(a[0][0].x, 1, 1e-9);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_NEAR(outer[0][0].x, 11, 1e-9);
    {
        const mmBlockRef::BlockIndex index(s.blocks);
        const mmBlockRef::BlockIndex inner(s.blocks);  // does nothing while the first lives
        const auto ia = draw(L"A"), iouter = draw(L"Outer");
        ASSERT_EQ(ia.size(), 1u);
        EXPECT_NEAR(ia[0][0].x, a[0][0].x, 1e-9);
        ASSERT_EQ(iouter.size(), 1u);
        EXPECT_NEAR(iouter[0][0].x, outer[0][0].x, 1e-9);
        EXPECT_TRUE(draw(L"a").empty());
        // Another table is walked, not looked up in the index.
        Scene other;
        other.Block(L"Only")->AddEntity(Line(2, 0, 2, 1));
        mmBlockRef r = Insert(L"Only", 0, 0);
        EXPECT_EQ(other.Draw(r).size(), 1u);
    }
    // Once the index is gone, a block added to the table is found.
    s.Block(L"Later")->AddEntity(Line(3, 0, 3, 1));
    EXPECT_EQ(draw(L"Later").size(), 1u);
}

TEST(BlockRef, WhiteChildIsDrawnBlackOnWhite) {
    Scene s;
    auto l = Line(0, 0, 1, 0);
    l->rgb = 0xFFFFFF;
    s.Block(L"W")->AddEntity(l);
    mmBlockRef r = Insert(L"W", 0, 0);
    r.background = 1.0;
    s.Draw(r);
    bool black = false;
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
    const int levels = mmBlockRef::kMaxNesting + 10;
    for (int i = 0; i < levels; ++i) {
        auto b = s.Block(L"L" + std::to_wstring(i));
        b->AddEntity(Line(0, 0, 1, 0));
        if (i + 1 < levels) b->AddEntity(std::make_shared<mmBlockRef>(Insert(L"L" + std::to_wstring(i + 1), 0, 1)));
    }
    mmBlockRef r = Insert(L"L0", 0, 0);
    EXPECT_EQ(s.Draw(r).size(), size_t(mmBlockRef::kMaxNesting));
}

TEST(BlockRef, BadScalesDrawNothingOrDegenerate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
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

TEST(BlockRef, PointsAndViewportsAreNotCopied) {
    Scene s;
    auto pt = std::make_shared<mmPointObj>();
    pt->AddVertex(1, 1);
    pt->UpdateExtents();
    auto vp = std::make_shared<mmViewport>();
    for (auto p : {Pt{0, 0}, {1, 0}, {1, 1}, {0, 1}}) vp->AddVertex(p.x, p.y);
    vp->UpdateExtents();
    auto b = s.Block(L"P");
    b->AddEntity(pt);
    b->AddEntity(vp);
    mmBlockRef r = Insert(L"P", 0, 0);
    EXPECT_TRUE(s.Draw(r).empty());
    EXPECT_FALSE(r.visible);
}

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

TEST(BlockRef, FanOutBombStopsAtTheCopyBudget) {
    // Each level inserts the next one eight times: 8^16 leaf copies unbounded.
    mmBlockRef::ResetDrawing();
    Scene s;
    const int levels = mmBlockRef::kMaxNesting;
    for (int i = 0; i < levels; ++i) {
        auto b = s.Block(L"F" + std::to_wstring(i));
        b->AddEntity(Line(0, 0, 1, 0));
        if (i + 1 < levels)
            for (int k = 0; k < 8; ++k) b->AddEntity(std::make_shared<mmBlockRef>(Insert(L"F" + std::to_wstring(i + 1), k, 1)));
    }
    mmBlockRef r = Insert(L"F0", 0, 0);
    NullCanvas none;
    r.Draw(none, s.blocks, s.glyphs, 0, 1, prim::LineStrip, 0, 0);
    EXPECT_TRUE(r.visible);
    // The budget is spent: a further reference of the same drawing draws nothing.
    mmBlockRef again = Insert(L"F0", 0, 0);
    again.Draw(none, s.blocks, s.glyphs, 0, 1, prim::LineStrip, 0, 0);
    EXPECT_FALSE(again.visible);
    mmBlockRef::ResetDrawing();
    mmBlockRef fresh = Insert(L"F15", 0, 0);
    fresh.Draw(none, s.blocks, s.glyphs, 0, 1, prim::LineStrip, 0, 0);
    EXPECT_TRUE(fresh.visible);
}

TEST(BlockRef, EveryDrawPassExpandsTheSameReferences) {
    // Two references that together copy a little over half the copy budget:
    // the measuring pass and the final pass must both draw every polyline.
    struct CountingCanvas final : SinkCanvas {
        size_t begins = 0;
        void Begin(unsigned) override { ++begins; }
    };
    const size_t leafLines = 100, leafRefs = 400, topRefs = 2, points = 100;
    // A reference copy weighs 2 (itself and its insertion point), a
    // polyline one more than its points.
    const size_t perPass = topRefs * (leafRefs * 2 + leafRefs * leafLines * (points + 1));
    ASSERT_GT(2 * perPass, mmBlockRef::kMaxCopiesPerPass);
    ASSERT_LE(perPass, mmBlockRef::kMaxCopiesPerPass);
    ASSERT_LE(uint64_t(topRefs) * leafRefs * leafLines * points, mmBlockRef::kMaxVerticesPerPass);

    DrawingDatabase& db = Drawing();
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

    for (const char* pass : {"measuring", "final"}) {
        CountingCanvas canvas;
        DrawLoop(canvas, false);
        EXPECT_EQ(canvas.begins, topRefs * leafRefs * leafLines) << pass;
    }
    for (const EntityPtr& e : db.entities) EXPECT_TRUE(e->visible);
    db.ResetDrawing(false, false);
}

TEST(BlockRef, BudgetsWeighWhatTheCopiesHoldAndDraw) {
    Scene s;
    NullCanvas none;
    auto visibleOf = [&](const std::wstring& name, int references) {
        int visible = 0;
        for (int i = 0; i < references; ++i) {
            mmBlockRef r = Insert(name, 0, 0);
            r.Draw(none, s.blocks, s.glyphs, 0, 1, prim::LineStrip, 0, 0);
            visible += r.visible;
        }
        return visible;
    };
    // One polyline of 100000 vertices: each copy weighs 100001.
    auto heavy = std::make_shared<mmPolyline>();
    for (int i = 0; i < 100000; ++i) heavy->AddVertex(i * 1e-3, (i % 2) * 1e-3);
    heavy->UpdateExtents();
    s.Block(L"Heavy")->AddEntity(heavy);
    mmBlockRef::ResetDrawing();
    EXPECT_EQ(visibleOf(L"Heavy", 400), int(mmBlockRef::kMaxCopiesPerPass / 100001));

    // A thousand circles: light to copy, 62 vertices each to draw. The
    // reference that reaches the vertex budget is the last one drawn.
    auto rings = s.Block(L"Rings");
    for (int i = 0; i < 1000; ++i) {
        auto c = std::make_shared<mmCircle>();
        c->lineWidth = 1;
        c->AddVertex(i, 0);
        c->SetRadius(0.5);
        rings->AddEntity(c);
    }
    mmBlockRef::ResetDrawing();
    const uint64_t perCopy = 1000 * 62;
    const uint64_t drawn = uint64_t(visibleOf(L"Rings", 1000));
    EXPECT_GE(drawn, mmBlockRef::kMaxVerticesPerPass / perCopy);
    EXPECT_LE(drawn, mmBlockRef::kMaxVerticesPerPass / perCopy + 1);
    mmBlockRef::ResetDrawing();
}

TEST(BlockRef, RepeatedDrawsEmitTheSameCalls) {
    // The second draw reuses the copies of the first: it must emit exactly the same.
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
    auto first = [&] {
        mmBlockRef r = Insert(L"Out", 5, 5, 1.5, 1.5, 45);
        s.canvas.calls.clear();
        r.Draw(s.canvas, s.blocks, s.glyphs, 0, 10, prim::LineStrip, 0, 0);
        return std::make_pair(s.canvas.calls, r.extents);
    };
    const auto a = first();
    const auto b = first();
    ASSERT_EQ(a.first.size(), b.first.size());
    for (size_t i = 0; i < a.first.size(); ++i) {
        EXPECT_EQ(int(a.first[i].op), int(b.first[i].op)) << i;
        EXPECT_EQ(a.first[i].a, b.first[i].a) << i;
        EXPECT_EQ(a.first[i].b, b.first[i].b) << i;
        EXPECT_EQ(a.first[i].c, b.first[i].c) << i;
    }
    EXPECT_EQ(a.second.minX, b.second.minX);
    EXPECT_EQ(a.second.maxY, b.second.maxY);
    EXPECT_GT(a.first.size(), 100u);
}

TEST(BlockRef, CopyBudgetWeighsEachEntity) {
    // A block of one entity whose copy alone would cost more than the budget
    // of a drawing is not expanded, however few entities it holds; the same
    // kind of entity at an ordinary size is, before and after.
    constexpr size_t kChars = mmBlockRef::kMaxCopiesPerPass;
    struct Case {
        const char* kind;
        std::function<EntityPtr(size_t)> make;
        size_t ordinary, huge;
    } cases[] = {
        {"text",
         [](size_t n) {
             auto t = std::make_shared<mmText>();
             t->text.assign(n, 'W');
             t->height = 1;
             return t;
         },
         8, kChars},
        {"cubic spline",
         [](size_t n) {
             auto sp = std::make_shared<mmSpline>();
             sp->order = 4;
             for (size_t i = 0; i < n; ++i) {
                 sp->AddVertex(double(i % 7), double(i % 5));
                 sp->AddControlPoint(float(i % 7), float(i % 5));
             }
             for (size_t i = 0; i < n + 4; ++i) sp->AddKnot(float(i < 4 ? 0 : i >= n ? n - 3 : i - 3));
             sp->UpdateGrips();
             sp->UpdateExtents();
             return sp;
         },
         6, kChars / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        mmBlockRef::ResetDrawing();
        Scene s;
        s.Block(L"Ordinary")->AddEntity(c.make(c.ordinary));
        s.Block(L"Huge")->AddEntity(c.make(c.huge));
        NullCanvas none;
        for (const wchar_t* name : {L"Ordinary", L"Huge", L"Ordinary"}) {
            mmBlockRef r = Insert(name, 0, 0);
            r.Draw(none, s.blocks, s.glyphs, 0, 1, prim::LineStrip, 0, 0);
            EXPECT_EQ(bool(r.visible), name[0] == L'O');
        }
    }
    mmBlockRef::ResetDrawing();
}

TEST(BlockRef, NameIndexFindsWhatTheWalkFinds) {
    // Two blocks of one name: the first in table order is drawn, with or
    // without an index; a name of no block draws nothing; an index of
    // another table is not used for this one.
    Scene s;
    s.Block(L"A")->AddEntity(Line(0, 0, 1, 0));
    s.Block(L"A")->AddEntity(Line(0, 0, 0, 5));
    Scene other;
    other.Block(L"A")->AddEntity(Line(0, 0, 0, 7));
    enum { Walk, Own, Other } modes[] = {Walk, Own, Other};
    for (auto mode : modes) {
        SCOPED_TRACE(int(mode));
        std::optional<mmBlockRef::BlockIndex> index;
        if (mode == Own) index.emplace(s.blocks);
        if (mode == Other) index.emplace(other.blocks);
        mmBlockRef r = Insert(L"A", 0, 0);
        auto prims = s.Draw(r);
        ASSERT_EQ(prims.size(), 1u);
        ASSERT_EQ(prims[0].size(), 2u);
        EXPECT_EQ(prims[0][1].x, 1);
        EXPECT_EQ(prims[0][1].y, 0);
        mmBlockRef missing = Insert(L"Z", 0, 0);
        EXPECT_TRUE(s.Draw(missing).empty());
        EXPECT_FALSE(missing.visible);
    }
    // With every index gone, a block added to the table is found.
    s.Block(L"N")->AddEntity(Line(0, 0, 3, 0));
    mmBlockRef added = Insert(L"N", 0, 0);
    EXPECT_EQ(s.Draw(added).size(), 1u);
}
