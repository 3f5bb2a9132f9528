// Hatches and block references through the real off-screen image.
#include "drawing/DrawingDatabase.h"
#include "entities/mmBlock.h"
#include "entities/mmBlockRef.h"
#include "entities/mmCircle.h"
#include "entities/mmHatch.h"
#include "entities/mmLine.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The bitmap stores blue first, so the bytes are swapped into red, green, blue. Row 0 is the top
// of the image.
Rgb At(const Bitmap& bmp, int x, int y) {
    const uint8_t* p = bmp.PixelFromTop(x, y);
    return {p[2], p[1], p[0]};
}

EntityPtr Circle(double cx, double cy, double r) {
    auto c = std::make_shared<mmCircle>();
    c->AddVertex(cx, cy);
    c->SetRadius(r);
    return c;
}

// Two circles about one centre, radius 10 and 5, each in a loop of its own. The second argument of
// AddEdge goes with the loop just added: 0 for the outer, 1 for the inner. The colour has red in
// its low byte, so 0x0000FF is red.
std::shared_ptr<mmHatch> Ring(const DrawingDatabase& db, double cx, double cy, uint32_t rgb) {
    auto h = std::make_shared<mmHatch>();
    h->rgb = rgb;
    h->AddLoop();
    h->AddEdge(Circle(cx, cy, 10), 0);
    h->AddLoop();
    h->AddEdge(Circle(cx, cy, 5), 1);
    h->FinishBoundary();
    return h;
}

// A solid hatch of one square loop of lines.
std::shared_ptr<mmHatch> Square(const DrawingDatabase& db, double x0, double y0, double x1, double y1, uint32_t rgb) {
    auto h = std::make_shared<mmHatch>();
    h->rgb = rgb;
    h->AddLoop();
    // The first corner is repeated at the end so that edge i can run from p[i] to p[i + 1], and
    // the fourth edge closes the loop.
    const double p[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 4; ++i) {
        auto l = std::make_shared<mmLine>();
        l->AddVertex(p[i][0], p[i][1]);
        l->AddVertex(p[i + 1][0], p[i + 1][1]);
        l->UpdateExtents();
        h->AddEdge(l, 0);
    }
    h->FinishBoundary();
    return h;
}

const Rgb kWhite{255, 255, 255};
const Rgb kRed{255, 0, 0};

}  // namespace

TEST(CompositeRender, RingHatchLeavesItsHoleUnpainted) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Ring(db, 0, 0, 0x0000FF));
    auto bmp = RenderDrawing(db, 0, 0, false);
    ASSERT_TRUE(bmp);
    // A width and height of 0 leave the size to the renderer; the pixel positions below depend on
    // it coming out 1460 wide.
    ASSERT_EQ(bmp->width, 1460);
    // About 66.4 pixels to a drawing unit, with the ring's centre at pixel 730.
    const double s = 1460.0 / 22.0;  // extents 20 plus a 5% margin each side
    const int c = 730;
    EXPECT_EQ(At(*bmp, c, c), kWhite) << "hole";
    EXPECT_EQ(At(*bmp, c + int(2 * s), c), kWhite) << "inside the hole";
    EXPECT_EQ(At(*bmp, c + int(7.5 * s), c), kRed) << "ring, right";
    EXPECT_EQ(At(*bmp, c, c - int(7.5 * s)), kRed) << "ring, top";
    // 5.3 along both axes is about 7.5 from the centre, which is in the middle of the band between
    // 5 and 10.
    EXPECT_EQ(At(*bmp, c - int(5.3 * s), c - int(5.3 * s)), kRed) << "ring, diagonal";
    // 10.6 is beyond the radius of 10 but still inside the frame, which ends at 11.
    EXPECT_EQ(At(*bmp, c + int(10.6 * s), c), kWhite) << "outside";
    EXPECT_EQ(At(*bmp, 3, 3), kWhite) << "corner";
}

TEST(CompositeRender, InsertedRingsLandWhereTheInsertsPutThem) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    auto block = std::make_shared<mmBlock>(L"RING", 0, 0, 0);
    block->AddEntity(Ring(db, 0, 0, 0x00FF00));
    db.AddBlock(block);
    // The first insert keeps the ring's size at x 0, the second doubles it at x 40, where it
    // reaches from 20 to 60.
    for (double x : {0.0, 40.0}) {
        auto r = std::make_shared<mmBlockRef>();
        r->AddVertex(x, 0);
        r->SetBlockName(L"RING");
        r->Scale(x == 0 ? 1 : 2, x == 0 ? 1 : 2, false);
        db.AppendEntity(r);
    }
    auto bmp = RenderDrawing(db, 0, 0, false);
    ASSERT_TRUE(bmp);
    // Extents x -10..60, y -20..20: framed 77 x 44.
    const double s = 1460.0 / 77.0;
    // The left edge of the frame is at -10 less 5% of 70, which is -13.5.
    auto px = [&](double x) { return int((x + 13.5) * s); };
    // The extents are symmetric about y 0, so the inserts' centres lie on the middle row.
    const int midY = bmp->height / 2;
    const Rgb green{0, 255, 0};
    EXPECT_EQ(At(*bmp, px(0), midY), kWhite) << "first hole";
    EXPECT_EQ(At(*bmp, px(7.5), midY), green) << "first ring";
    EXPECT_EQ(At(*bmp, px(40), midY), kWhite) << "second hole";
    EXPECT_EQ(At(*bmp, px(40 + 15), midY), green) << "second ring, scaled by 2";
    // A distance of 8 would fall in the band of an unscaled ring (5 to 10), so white here proves
    // that the inner circle grew to 10 as well.
    EXPECT_EQ(At(*bmp, px(40 + 8), midY), kWhite) << "second hole is scaled too";
}

TEST(CompositeRender, LaterHatchPaintsOverTheEarlier) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    db.AppendEntity(Square(db, 0, 0, 10, 10, 0x0000FF));   // red
    db.AppendEntity(Square(db, 5, 5, 15, 15, 0xFF0000));   // blue, over it
    auto bmp = RenderDrawing(db, 0, 0, false);
    ASSERT_TRUE(bmp);
    const double s = 1460.0 / 16.5;  // extents 15 plus the margins
    auto px = [&](double x) { return int((x + 0.75) * s); };
    // Drawing y runs up while rows count down from the top, hence the flip. The 0.75 is the 5%
    // margin of 15.
    auto py = [&](double y) { return bmp->height - 1 - int((y + 0.75) * s); };
    EXPECT_EQ(At(*bmp, px(2), py(2)), kRed);
    // This point lies in both squares, so its colour tells which was painted last; the next one
    // lies in the blue square alone.
    EXPECT_EQ(At(*bmp, px(7.5), py(7.5)), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(*bmp, px(12), py(12)), (Rgb{0, 0, 255}));
    // Inside the joint extents but in neither square.
    EXPECT_EQ(At(*bmp, px(12), py(2)), kWhite);
}

TEST(CompositeRender, FillsPastThePixelBudgetDrawTheirOutlines) {
    // A thousand overlapping squares fill the image far beyond the canvas's
    // fill budget (and past the work after which OpenGL is flushed); the
    // square drawn after them only shows its outline, over the earlier fills.
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    const int w = 400, area = w * w;
    // The image area is 160000 and 81% of it is 129600, which goes 1035 times into 128 Mi pixels;
    // with the 50 extra that makes 1085 fills. The true share is (100 / 110) squared, about 0.83,
    // so rounding down to 0.81 errs towards too many fills.
    const int fills = int(128LL * 1024 * 1024 / (area * 81 / 100)) + 50;  // each covers about 0.8 of the image
    for (int i = 0; i < fills; ++i) db.AppendEntity(Square(db, 0, 0, 100, 100, 0x0000FF));  // red
    db.AppendEntity(Square(db, 10, 10, 90, 90, 0xFF0000));  // blue, past the budget
    auto bmp = RenderDrawing(db, w, 0, false);
    ASSERT_TRUE(bmp);
    const double s = w / 110.0;  // extents 100 plus the margins
    auto px = [&](double x) { return int((x + 5) * s); };
    auto py = [&](double y) { return bmp->height - 1 - int((y + 5) * s); };
    EXPECT_EQ(At(*bmp, px(50), py(50)), kRed);  // the late square's inside is not filled
    // Outside the late square, so this is red from the earlier fills alone.
    EXPECT_EQ(At(*bmp, px(5), py(5)), kRed);
    int blue = 0;  // its outline is drawn
    // The middle row crosses the square's left and right sides. The bounds below allow each line
    // to be 1 to 3 pixels wide; a filled inside would give hundreds.
    for (int x = 0; x < bmp->width; ++x) blue += At(*bmp, x, py(50)) == (Rgb{0, 0, 255});
    EXPECT_GE(blue, 2);
    EXPECT_LE(blue, 6);
}
