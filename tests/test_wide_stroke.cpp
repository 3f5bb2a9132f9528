// The pieces of wide strokes: square to each segment in window pixels
// whatever the transform, joins where the stroke turns, caps as asked.
#include "render/WideStroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Pieces {
    std::vector<CanvasPoint> points;
    std::vector<size_t> ends;
    size_t Count() const { return ends.size(); }
    size_t Size(size_t i) const { return ends[i] - (i ? ends[i - 1] : 0); }
};

Pieces Of(const Affine2D& m, float width, LineCap cap, std::vector<CanvasPoint> p, bool closed = false) {
    Pieces out;
    WideStroke(m, width, cap).Append(p.data(), p.size(), closed, out.points, out.ends);
    return out;
}

}  // namespace

TEST(WideStroke, BandSquareToTheSegmentInPixels) {
    // Two pixels a unit in x, one in y: the segment (0,0)-(10,0) runs along
    // x in the window; its 8-pixel band reaches 4 units up and down.
    Affine2D m;
    m.Scale(2, 1);
    Pieces a = Of(m, 8, LineCap::Butt, {{0, 0}, {10, 0}});
    ASSERT_EQ(a.Count(), 1u);
    ASSERT_EQ(a.Size(0), 4u);
    EXPECT_FLOAT_EQ(a.points[0].y, 4);
    EXPECT_FLOAT_EQ(a.points[1].y, -4);
    EXPECT_FLOAT_EQ(a.points[0].x, 0) << "butt: no reach past the end";
    // A vertical segment: the band reaches 4 pixels = 2 units in x.
    Pieces b = Of(m, 8, LineCap::Butt, {{0, 0}, {0, 10}});
    EXPECT_FLOAT_EQ(std::fabs(b.points[0].x), 2);
    EXPECT_FLOAT_EQ(b.points[0].y, 0);
    // Square caps reach half the width past each end.
    Pieces c = Of(Affine2D{}, 8, LineCap::Square, {{0, 0}, {10, 0}});
    EXPECT_FLOAT_EQ(c.points[0].x, -4);
    EXPECT_FLOAT_EQ(c.points[2].x, 14);
    // Round caps: a disc at each end.
    EXPECT_EQ(Of(Affine2D{}, 8, LineCap::Round, {{0, 0}, {10, 0}}).Count(), 3u);
}

TEST(WideStroke, JoinsWhereTheStrokeTurns) {
    // A right angle gets a disc at its corner; a straight run of three
    // points none; a closed square one at each corner.
    EXPECT_EQ(Of(Affine2D{}, 6, LineCap::Butt, {{0, 0}, {10, 0}, {10, 10}}).Count(), 3u);
    EXPECT_EQ(Of(Affine2D{}, 6, LineCap::Butt, {{0, 0}, {10, 0}, {20, 0}}).Count(), 2u);
    EXPECT_EQ(Of(Affine2D{}, 6, LineCap::Butt, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true).Count(), 8u);
    // Repeated points make no segment and no join.
    EXPECT_EQ(Of(Affine2D{}, 6, LineCap::Butt, {{0, 0}, {0, 0}, {10, 0}}).Count(), 1u);
}

TEST(WideStroke, ACollapsedTransformDrawsNothing) {
    Affine2D m;
    m.Scale(0, 1);
    EXPECT_FALSE(WideStroke(m, 6, LineCap::Butt).Usable());
    EXPECT_EQ(Of(m, 6, LineCap::Butt, {{0, 0}, {10, 0}}).Count(), 0u);
    Affine2D huge;
    huge.Scale(1e-200, 1e-200);
    EXPECT_EQ(Of(huge, 6, LineCap::Butt, {{0, 0}, {10, 0}}).Count(), 0u);
}
