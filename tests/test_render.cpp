/*
 * Renders small drawings built in memory and checks the returned bitmap's size and pixels, then
 * checks the bytes PackDib lays out from a bitmap. Each render test fills a DrawingDatabase of its
 * own after ResetDrawing, whose second argument chooses a black background. The expected positions
 * follow from one fit: the drawing's box grows on each side by 5% of its longer side, so 100 by 50
 * units becomes 110 by 60. Positions are worked out from that frame, and ink is looked for within
 * a pixel or two to allow for rounding.
 */
#include "drawing/DrawingDatabase.h"
#include "entities/mmCircle.h"
#include "entities/mmLine.h"
#include "entities/mmPolyline.h"
#include "render/PackDib.h"
#include "view/Renderer.h"
#include "platform/OffscreenContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The first corner is repeated as a fifth vertex to close the outline. The extents are updated
// after the last vertex so that they cover the whole shape.
std::shared_ptr<mmPolyline> Rectangle(const DrawingDatabase& db, double x0, double y0, double x1, double y1,
                                      uint32_t rgb = 0xFFFFFF) {
    auto p = std::make_shared<mmPolyline>();
    p->rgb = rgb;
    const double pts[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (auto& v : pts) p->AddVertex(v[0], v[1]);
    p->UpdateExtents();
    return p;
}

std::shared_ptr<mmLine> Line(const DrawingDatabase& db, double x0, double y0, double x1, double y1,
                             uint32_t rgb = 0xFFFFFF) {
    auto l = std::make_shared<mmLine>();
    l->rgb = rgb;
    l->AddVertex(x0, y0);
    l->AddVertex(x1, y1);
    l->UpdateExtents();
    return l;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Takes y downwards from the top row and turns the stored blue, green, red bytes round. Colour
// words put red in the lowest byte, so 0x0000FF on an entity reads back here as {255, 0, 0}.
Rgb At(const Bitmap& bmp, int x, int y) {
    const uint8_t* p = bmp.PixelFromTop(x, y);
    return {p[2], p[1], p[0]};
}

// Pixels within `radius` of (x, y) that are not the background colour.
int InkNear(const Bitmap& bmp, int x, int y, Rgb background, int radius = 1) {
    // The window is a square of 2 * radius + 1 pixels a side, 9 pixels for radius 1. Places
    // outside the image add nothing, so a count of 0 is only telling where the window lies inside.
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i)
            if (i >= 0 && j >= 0 && i < bmp.width && j < bmp.height && !(At(bmp, i, j) == background)) ++n;
    return n;
}

int InkCount(const Bitmap& bmp, Rgb background) {
    int n = 0;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) n += !(At(bmp, x, y) == background);
    return n;
}

const Rgb kWhite{255, 255, 255};
const Rgb kBlack{0, 0, 0};

}  // namespace

TEST(Render, EmptyDrawingIsSquareAndWhite) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    auto bmp = RenderDrawing(db, 0, 0, false);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->width, 1460);
    EXPECT_EQ(bmp->height, 1460);
    EXPECT_EQ(InkCount(*bmp, kWhite), 0);
}

// The frame is 110 by 60 units. A side of 0 is worked out from the other: 1000 * 60 / 110 gives
// 545, 300 * 110 / 60 gives 550, and with both 0 the longer side is 1460. With both given, the
// ratio flag shrinks one to fit the frame; without it they are taken as they are.
TEST(Render, ImageSizeCases) {
    struct Case {
        int w, h;
        bool ratio;
        int width, height;
    } cases[] = {
        {0, 0, false, 1460, 796}, {1000, 0, false, 1000, 545}, {0, 300, false, 550, 300},
        {1000, 1000, true, 1000, 545}, {1000, 1000, false, 1000, 1000},
    };
    for (const Case& c : cases) {
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        db.AppendEntity(Rectangle(db, 0, 0, 100, 50));
        auto bmp = RenderDrawing(db, c.w, c.h, c.ratio);
        ASSERT_TRUE(bmp) << c.w << "x" << c.h;
        EXPECT_EQ(bmp->width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(bmp->height, c.height) << c.w << "x" << c.h;
        EXPECT_GT(InkCount(*bmp, kWhite), 0);
    }
}

// The frame is 60 by 110 here, so the height is the side that limits and the width becomes 1000 *
// 60 / 110 = 545.
TEST(Render, TallDrawingWithRatioKeepsTheHeight) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Rectangle(db, 0, 0, 50, 100));
    auto bmp = RenderDrawing(db, 1000, 1000, true);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->height, 1000);
    EXPECT_EQ(bmp->width, 545);
}

TEST(Render, RectangleLandsWhereTheFitPutsIt) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Rectangle(db, 0, 0, 100, 50));
    auto bmp = RenderDrawing(db, 0, 0, false);
    ASSERT_TRUE(bmp);
    // Framed box (-5,-5)-(105,55) across 1460 pixels: 13.27 pixels per unit.
    const double s = 1460.0 / 110.0;
    // Gives left 66, right 1393, top 66 and bottom 730. Rows count downwards, so the drawing's y =
    // 0 lies 5 units above the last row.
    const int left = int(5 * s), right = int(105 * s), top = int(5 * s), bottom = 796 - int(5 * s);
    const int midY = 398, midX = 730;
    EXPECT_GT(InkNear(*bmp, left, midY, kWhite), 0) << "left edge";
    EXPECT_GT(InkNear(*bmp, right, midY, kWhite), 0) << "right edge";
    EXPECT_GT(InkNear(*bmp, midX, bottom, kWhite), 0) << "bottom edge";
    EXPECT_GT(InkNear(*bmp, midX, top, kWhite), 0) << "top edge";
    // Covers rows 60 to 64, clear of the edge at 66 even if that lands a pixel higher.
    EXPECT_EQ(InkNear(*bmp, midX, top - 4, kWhite, 2), 0) << "nothing above the top edge";
    EXPECT_EQ(InkNear(*bmp, midX, midY, kWhite, 20), 0) << "inside stays white";
    EXPECT_EQ(InkNear(*bmp, 20, midY, kWhite, 10), 0) << "margin stays white";
    // White on the white background is drawn black.
    bool black = false;
    // Three columns are tried because rounding decides which one the edge falls on.
    for (int dx = -1; dx <= 1; ++dx) black |= At(*bmp, left + dx, midY) == kBlack;
    EXPECT_TRUE(black);
}

TEST(Render, UnratioedImageCentresTheDrawing) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Rectangle(db, 0, 0, 100, 50));
    auto bmp = RenderDrawing(db, 1000, 1000, false);
    ASSERT_TRUE(bmp);
    // 1000/110 pixels per unit; the 545-pixel band sits in the middle.
    const double s = 1000.0 / 110.0;
    // 25 units are 227 pixels, so the edges fall on rows 272 and 727.
    const int top = int(500 - 25 * s), bottom = int(500 + 25 * s);
    EXPECT_GT(InkNear(*bmp, 500, top, kWhite), 0);
    EXPECT_GT(InkNear(*bmp, 500, bottom, kWhite), 0);
    // Rows 50 to 150 here and 850 to 950 below lie outside the band, which runs from about row 227
    // to 772.
    EXPECT_EQ(InkNear(*bmp, 500, 100, kWhite, 50), 0);
    EXPECT_EQ(InkNear(*bmp, 500, 900, kWhite, 50), 0);
}

TEST(Render, BlackOnBlackIsDrawnWhiteAndColoursKeep) {
    DrawingDatabase db;
    db.ResetDrawing(false, true);
    db.AppendEntity(Line(db, 0, 0, 100, 0, 0x000000));   // black
    db.AppendEntity(Line(db, 0, 50, 100, 50, 0x0000FF));  // red
    auto bmp = RenderDrawing(db, 0, 0, false);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(At(*bmp, 2, 2), kBlack);  // background
    const double s = 1460.0 / 110.0;
    // The black line at y = 0 is expected at row 730 and the red one at y = 50 at row 66.
    const int x = 730, yBlack = 796 - int(5 * s), yRed = int(5 * s);
    bool white = false, red = false;
    for (int dy = -2; dy <= 2; ++dy) {
        white |= At(*bmp, x, yBlack + dy) == kWhite;
        red |= At(*bmp, x, yRed + dy) == (Rgb{255, 0, 0});
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(red);
}

TEST(Render, HiddenAndUnboundedEntitiesAreNotDrawn) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Rectangle(db, 0, 0, 100, 50));
    // Runs through the middle of the rectangle in red, so drawing it would break both the colour
    // check and the check at the centre.
    auto hidden = Line(db, 0, 25, 100, 25, 0x0000FF);
    hidden->visible = 0;
    db.AppendEntity(hidden);
    // Rises by only 30 units over 2e10, so within the rectangle it would lie at y = 25, also
    // across the centre. Counted into the frame, it would change the image's height as well.
    auto huge = Line(db, -1e10, 10, 1e10, 40, 0x00FF00);
    db.AppendEntity(huge);
    auto bmp = RenderDrawing(db, 0, 0, false);
    ASSERT_TRUE(bmp);
    // The frame is the rectangle's alone, and only black ink is in the image.
    EXPECT_EQ(bmp->height, 796);
    for (int y = 0; y < bmp->height; ++y)
        for (int x = 0; x < bmp->width; ++x) {
            const Rgb c = At(*bmp, x, y);
            ASSERT_TRUE(c == kWhite || c == kBlack) << x << "," << y;
        }
    EXPECT_EQ(InkNear(*bmp, 730, 398, kWhite, 20), 0);
}

TEST(Render, ImagesBeyondTheContextFailWithoutTrying) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Rectangle(db, 0, 0, 100, 100));
    EXPECT_FALSE(RenderDrawing(db, OffscreenContext::MaxSide() + 1, 0, false));
    // 16384 * 15700 is 257,228,800 pixels: over 256 million, but below 256 * 1024 * 1024.
    EXPECT_FALSE(RenderDrawing(db, 16384, 15700, false));  // above 256 megapixels
    EXPECT_FALSE(RenderDrawing(db, -5, 0, false));
    EXPECT_FALSE(RenderDrawing(db, 0, 2147483647, false));
    // A valid size must still render after the refusals, even one of a few pixels.
    auto small = RenderDrawing(db, 3, 3, false);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 3);
}

TEST(PackDib, ThreeByTwoLayout) {
    Bitmap bmp;
    bmp.width = 3;
    bmp.height = 2;
    // A row of 3 pixels takes 9 bytes and is padded to a multiple of four, 12, so two rows take
    // 24. The loop below leaves bytes 9 to 11 and 21 to 23 at zero as padding.
    bmp.bits.assign(24, 0);
    for (size_t i = 0; i < 9; ++i) {
        bmp.bits[i] = uint8_t(i + 1);
        bmp.bits[12 + i] = uint8_t(100 + i);
    }
    GlobalHandle h = PackDib(bmp);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalBlockSize(h), 40u + 24u);
    const uint8_t* p = static_cast<const uint8_t*>(GlobalBlockLock(h));
    ASSERT_NE(p, nullptr);
    uint32_t v32;
    int32_t i32;
    uint16_t v16;
    // The header fields are copied out of the byte block with memcpy, which asks nothing of their
    // alignment.
    std::memcpy(&v32, p, 4);
    EXPECT_EQ(v32, 40u);
    std::memcpy(&i32, p + 4, 4);
    EXPECT_EQ(i32, 3);
    std::memcpy(&i32, p + 8, 4);
    EXPECT_EQ(i32, 2);  // positive: bottom-up
    std::memcpy(&v16, p + 12, 2);
    EXPECT_EQ(v16, 1);
    std::memcpy(&v16, p + 14, 2);
    EXPECT_EQ(v16, 24);
    std::memcpy(&v32, p + 16, 4);
    EXPECT_EQ(v32, 0u);
    std::memcpy(&v32, p + 20, 4);
    EXPECT_EQ(v32, 24u);
    for (int off = 24; off < 40; ++off) EXPECT_EQ(p[off], 0) << off;
    // The pixels follow the 40-byte header directly: the first row starts at 40, its padding at
    // 49, and the second row at 40 + 12 = 52.
    EXPECT_EQ(p[40], 1);
    EXPECT_EQ(p[48], 9);
    EXPECT_EQ(p[49], 0);  // padding
    EXPECT_EQ(p[52], 100);
    EXPECT_EQ(p[60], 108);
    GlobalBlockUnlock(h);
    GlobalBlockFree(h);
}

TEST(PackDib, RendersAreReadBackAsBottomUpBgr) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    // A red line along the bottom of the frame only.
    db.AppendEntity(Rectangle(db, 0, 0, 100, 100, 0xFFFFFF));
    auto red = Line(db, 0, 0, 100, 0, 0x0000FF);
    red->lineWidth = 3;
    db.AppendEntity(red);
    // 200 pixels over a frame of 110 units put the line, 5 units up, about 9 rows from the bottom,
    // within the 20 rows searched below. The rectangle's top edge lies as far from the top but is
    // not red.
    auto bmp = RenderDrawing(db, 200, 0, false);
    ASSERT_TRUE(bmp);
    GlobalHandle h = PackDib(*bmp);
    ASSERT_NE(h, nullptr);
    const uint8_t* p = static_cast<const uint8_t*>(GlobalBlockLock(h));
    // Row 0 of the DIB is the bottom of the image; the red line lies near it.
    const size_t stride = Bitmap::Stride(bmp->width, 24);
    bool redNearBottom = false, redNearTop = false;
    for (int row = 0; row < 20; ++row) {
        const uint8_t* px = p + 40 + row * stride + 100 * 3;
        redNearBottom |= px[0] == 0 && px[1] == 0 && px[2] == 255;
        const uint8_t* top = p + 40 + (bmp->height - 1 - row) * stride + 100 * 3;
        redNearTop |= top[0] == 0 && top[1] == 0 && top[2] == 255;
    }
    EXPECT_TRUE(redNearBottom);
    EXPECT_FALSE(redNearTop);
    GlobalBlockUnlock(h);
    GlobalBlockFree(h);
}

TEST(Render, DrawingFarFromTheOriginKeepsItsPrecision) {
    // Survey coordinates: the same part near the origin and 4,000 km away
    // must give the same pixels (single-precision vertices would jitter by
    // several pixels there).
    auto render = [](double ox, double oy) {
        DrawingDatabase db;
        db.ResetDrawing(false, false);
        db.AppendEntity(Rectangle(db, ox, oy, ox + 100, oy + 50));
        // The slanted lines start and end at fractions that coarse coordinates could not hold:
        // near 4,000,000 neighbouring floats are 0.25 apart, over 3 pixels at this scale. The last
        // line ends at ox + 97.377, so the rectangle alone sets the frame.
        for (int i = 0; i < 20; ++i)
            db.AppendEntity(Line(db, ox + 5 * i + 0.123, oy + 1, ox + 5 * i + 2.377, oy + 49));
        return RenderDrawing(db, 0, 0, false);
    };
    auto near = render(0, 0);
    auto far = render(4000000.0, 3000000.0);
    ASSERT_TRUE(near && far);
    ASSERT_EQ(near->width, far->width);
    ASSERT_EQ(near->height, far->height);
    // The frame may land a few pixels apart (the fit rounds far-away window
    // coordinates); the lines themselves must not move against each other.
    long ink = 0, differ = -1;
    for (int y = 0; y < near->height; ++y)
        for (int x = 0; x < near->width; ++x) ink += !(At(*near, x, y) == kWhite);
    // Tries the 121 shifts of up to 5 pixels each way and keeps the best match, so that a frame
    // landing elsewhere is not taken for moved lines.
    for (int sy = -5; sy <= 5; ++sy)
        for (int sx = -5; sx <= 5; ++sx) {
            long d = 0;
            // The border of 10 pixels keeps the shifted reads inside the far image, at least 5
            // pixels from its edge.
            for (int y = 10; y < near->height - 10; ++y)
                for (int x = 10; x < near->width - 10; ++x)
                    d += (At(*near, x, y) == kWhite) != (At(*far, x + sx, y + sy) == kWhite);
            // The starting value of -1 marks that no shift has been measured yet, so the first
            // count is taken whatever it is.
            if (differ < 0 || d < differ) differ = d;
        }
    // Enough ink is required first, as the ratio below divides by it and would say little about a
    // nearly empty image. A displaced pixel counts twice, once where it was and once where it
    // went, so lines wholly out of place would come near a ratio of 2.
    ASSERT_GT(ink, 5000);
    // A sub-pixel difference in where the frame lands flips some pixels of
    // slanted lines; jittering vertices would leave almost none in place.
    EXPECT_LT(double(differ) / double(ink), 0.15) << differ << " of " << ink;
}
