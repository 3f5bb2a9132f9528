// RegionClipCanvas: what passes on to the canvas behind it.
#include "render/RecordingCanvas.h"
#include "render/RegionClipCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Pts = std::vector<RegionClipCanvas::Point>;

const Pts kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// An L: the square less its upper right quarter.
const Pts kEll{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
// A bow tie: a left and a right triangle meeting at (5, 5).
const Pts kBowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};

void StrokeLine(Canvas& c, float x0, float y0, float x1, float y1) {
    const CanvasPoint p[2] = {{x0, y0}, {x1, y1}};
    c.Stroke(p, 2, false, Pen{});
}

}  // namespace

TEST(RegionClip, RegionShapes) {
    uint64_t work = 0;
    RecordingCanvas r;
    struct Case {
        Pts loop;
        bool empty, rectangular;
        double x, y;
        bool inside;
    } cases[] = {
        {kSquare, false, true, 5, 5, true},
        {kSquare, false, true, 11, 5, false},
        {kEll, false, false, 2, 8, true},
        {kEll, false, false, 8, 8, false},
        {kEll, false, false, 8, 2, true},
        {kBowTie, false, false, 2, 5, true},
        {kBowTie, false, false, 8, 5, true},
        {kBowTie, false, false, 5, 2, false},
        {kBowTie, false, false, 5, 8, false},
        {{{0, 0}, {10, 0}}, true, true, 5, 0, false},                 // no area
        {{{0, 0}, {10, 0}, {20, 0}}, true, true, 5, 0, false},        // flat
        {{{0, 0}, {NAN, 0}, {10, 10}, {0, 10}}, false, false, 1, 9, true},  // a point that is none is left out
    };
    for (const Case& c : cases) {
        RegionClipCanvas clip(r, c.loop, work);
        EXPECT_EQ(clip.Empty(), c.empty) << c.x << "," << c.y;
        if (!c.empty) {
            EXPECT_EQ(clip.Rectangular(), c.rectangular) << c.x << "," << c.y;
        }
        EXPECT_EQ(clip.Inside(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

TEST(RegionClip, StrokesAreCutAtTheEdge) {
    uint64_t work = 0;
    RecordingCanvas r;
    RegionClipCanvas clip(r, kSquare, work);
    StrokeLine(clip, -5, 5, 15, 5);   // across: cut to 0..10
    StrokeLine(clip, 2, 2, 8, 3);     // inside: as it is
    StrokeLine(clip, 20, 0, 30, 10);  // outside: nothing
    ASSERT_EQ(r.shapes.size(), 2u);
    ASSERT_EQ(r.shapes[0].points.size(), 2u);
    EXPECT_NEAR(r.shapes[0].placed[0].x, 0, 1e-6);
    EXPECT_NEAR(r.shapes[0].placed[1].x, 10, 1e-6);
    EXPECT_EQ(r.shapes[1].points[0].x, 2);
    EXPECT_EQ(r.shapes[1].points[1].x, 8);
    EXPECT_EQ(work, 6u);
}

TEST(RegionClip, CutsUnderTheTransformLandInTheRegion) {
    uint64_t work = 0;
    RecordingCanvas r;
    RegionClipCanvas clip(r, kSquare, work);
    clip.PushMatrix();
    clip.Translate(5, 5);
    clip.Rotate(90);
    clip.Scale(2, 2);
    // Local x runs up the region from its centre: (0,0)..(10,0) local is
    // (5,5)..(5,25) in the region, cut at y 10, i.e. local x 2.5.
    StrokeLine(clip, 0, 0, 10, 0);
    clip.PopMatrix();
    ASSERT_EQ(r.shapes.size(), 1u);
    const auto& s = r.shapes[0];
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_NEAR(s.points[1].x, 2.5, 1e-5);
    EXPECT_NEAR(s.placed[1].x, 5, 1e-5);
    EXPECT_NEAR(s.placed[1].y, 10, 1e-5);
}

TEST(RegionClip, NonConvexRegionCutsAStrokeIntoItsRuns) {
    uint64_t work = 0;
    RecordingCanvas r;
    RegionClipCanvas clip(r, kEll, work);
    // y = 8 crosses the L's upper arm only: x 0..5.
    StrokeLine(clip, -1, 8, 11, 8);
    ASSERT_EQ(r.shapes.size(), 1u);
    ASSERT_EQ(r.shapes[0].Polylines(), 1u);
    EXPECT_NEAR(r.shapes[0].placed[0].x, 0, 1e-6);
    EXPECT_NEAR(r.shapes[0].placed[1].x, 5, 1e-6);

    RecordingCanvas bow;
    RegionClipCanvas tie(bow, kBowTie, work);
    // Across the tie at y = 2: through both triangles, x 0..2 and 8..10.
    StrokeLine(tie, -1, 2, 11, 2);
    ASSERT_EQ(bow.shapes.size(), 1u);
    ASSERT_EQ(bow.shapes[0].Polylines(), 2u);
    const auto left = bow.shapes[0].Part(0), right = bow.shapes[0].Part(1);
    EXPECT_NEAR(left.front().x, 0, 1e-6);
    EXPECT_NEAR(left.back().x, 2, 1e-6);
    EXPECT_NEAR(right.front().x, 8, 1e-6);
    EXPECT_NEAR(right.back().x, 10, 1e-6);
}

TEST(RegionClip, FillsAreCutToTheRegion) {
    uint64_t work = 0;
    RecordingCanvas r;
    RegionClipCanvas clip(r, kEll, work);
    // A square over the whole L: what is filled is the L, in convex pieces
    // whose area adds up to the L's 75, none of them in the notch.
    const CanvasPoint sq[4] = {{-2, -2}, {12, -2}, {12, 12}, {-2, 12}};
    const size_t end = 4;
    clip.Fill(sq, &end, 1, FillRule::EvenOdd);
    ASSERT_FALSE(r.shapes.empty());
    double area = 0;
    for (const auto& s : r.shapes) {
        EXPECT_EQ(s.op, RecordingCanvas::Op::Fill);
        for (size_t i = 0; i < s.Polylines(); ++i) {
            const auto loop = s.Part(i);
            for (size_t k = 0; k < loop.size(); ++k) {
                const auto& a = loop[k];
                const auto& b = loop[(k + 1) % loop.size()];
                area += 0.5 * (a.x * b.y - b.x * a.y);
                EXPECT_FALSE(a.x > 5 + 1e-6 && a.y > 5 + 1e-6) << a.x << "," << a.y;
            }
        }
    }
    EXPECT_NEAR(std::fabs(area), 75, 1e-6);

    // Dots outside are left out.
    RecordingCanvas d;
    RegionClipCanvas dots(d, kEll, work);
    const CanvasPoint pts[3] = {{1, 1}, {8, 8}, {8, 1}};
    dots.Dots(pts, 3, 2);
    ASSERT_EQ(d.shapes.size(), 1u);
    EXPECT_EQ(d.shapes[0].points.size(), 2u);
}

TEST(RegionClip, DashPatternsAreScaled) {
    uint64_t work = 0;
    RecordingCanvas r;
    RegionClipCanvas clip(r, kSquare, work, 0.5);
    LinePattern dashed;
    dashed.elements = {2, -1};
    dashed.period = 3;
    Pen pen;
    pen.pattern = &dashed;
    const CanvasPoint p[2] = {{1, 1}, {9, 1}};
    clip.Stroke(p, 2, false, pen);
    ASSERT_EQ(r.shapes.size(), 1u);
    ASSERT_TRUE(r.shapes[0].pen.pattern);
    EXPECT_DOUBLE_EQ(r.shapes[0].pen.pattern->period, 1.5);
    EXPECT_DOUBLE_EQ(r.shapes[0].pen.pattern->elements[0], 1);
}
