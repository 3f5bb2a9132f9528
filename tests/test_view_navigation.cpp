// Zooming about the pointer and panning a fitted view.
#include "view/ViewNavigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

View Fitted() { return FitView(800, 600, Extents{-1200, 300, 3400, 2900}); }

void ExpectNear(ImagePoint a, ImagePoint b, double tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

TEST(ViewNavigation, ZoomKeepsTheDrawingPointUnderThePointer) {
    const View v = Fitted();
    struct Case {
        double factor, x, y;
    } const cases[] = {{2, 400, 300}, {0.5, 10, 590}, {1.0015, 799, 1}, {40, 123.5, 456.25}, {1e5, 640, 80}};
    for (const Case& c : cases) {
        // The drawing point at (x, y) before the zoom, found from two
        // points of the fitted view.
        const ImagePoint a = v.Place(0, 0), b = v.Place(1, 1);
        const double px = (c.x - a.x) / (b.x - a.x), py = (c.y - a.y) / (b.y - a.y);
        const View z = ZoomView(v, c.factor, c.x, c.y);
        EXPECT_FLOAT_EQ(z.scale, float(double(v.scale) * c.factor));
        ExpectNear(z.Place(px, py), {c.x, c.y}, 1e-3, "the point under the pointer");
        // Another point moves away from the pointer by the factor.
        const ImagePoint before = v.Place(px + 10, py - 20), after = z.Place(px + 10, py - 20);
        EXPECT_NEAR(after.x - c.x, (before.x - c.x) * c.factor, 1e-3 * c.factor);
        EXPECT_NEAR(after.y - c.y, (before.y - c.y) * c.factor, 1e-3 * c.factor);
        EXPECT_EQ(z.tx, 0.0f);
        EXPECT_EQ(z.ty, 0.0f);
    }
}

TEST(ViewNavigation, ZoomInAndOutAgainGivesTheSamePicture) {
    const View v = Fitted();
    const View back = ZoomView(ZoomView(v, 3, 200, 100), 1.0 / 3, 200, 100);
    for (double x : {-1200.0, 0.0, 3400.0})
        for (double y : {300.0, 2900.0}) ExpectNear(back.Place(x, y), v.Place(x, y), 1e-3, "zoomed back");
}

TEST(ViewNavigation, PanMovesEveryPointByTheDrag) {
    const View v = ZoomView(Fitted(), 7, 300, 300);
    const View p = PanView(v, 35.5, -12);
    for (double x : {-1200.0, 100.0, 3400.0}) {
        const ImagePoint a = v.Place(x, 1000), b = p.Place(x, 1000);
        EXPECT_NEAR(b.x - a.x, 35.5, 1e-6);
        EXPECT_NEAR(b.y - a.y, -12, 1e-6);
    }
    EXPECT_FLOAT_EQ(p.scale, v.scale);
}

TEST(ViewNavigation, WhatCannotBeAZoomLeavesTheView) {
    const View v = Fitted();
    const double inf = std::numeric_limits<double>::infinity();
    for (double f : {0.0, -2.0, inf, std::nan(""), 1e60, 1e-60}) {
        const View z = ZoomView(v, f, 400, 300);
        EXPECT_EQ(z.scale, v.scale) << f;
        EXPECT_EQ(z.originX, v.originX) << f;
        EXPECT_EQ(z.tx, v.tx) << f;
    }
    const View p = PanView(v, inf, 0);
    EXPECT_EQ(p.originX, v.originX);
}

// Far into a drawing far from its zero, the view keeps its precision: the
// origin moves with the view and the translation stays zero.
TEST(ViewNavigation, DeepZoomFarFromZeroStaysPrecise) {
    const View v = FitView(800, 600, Extents{1e6, 1e6, 1e6 + 5000, 1e6 + 4000});
    View z = v;
    for (int i = 0; i < 10; ++i) z = ZoomView(z, 4, 517, 211);
    const ImagePoint a = z.Place(z.originX, z.originY), b = z.Place(z.originX + 1e-4, z.originY);
    EXPECT_NEAR(a.x, 400, 1e-6);
    EXPECT_NEAR(b.x - a.x, 1e-4 * z.scale, 1e-3);
}

}  // namespace
