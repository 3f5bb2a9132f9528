// Texts in the real off-screen image: counters stay empty, the stencil is
// left clean for the next text, colours on both backgrounds.
#include "drawing/DrawingDatabase.h"
#include "entities/mmMText.h"
#include "entities/mmText.h"
#include "render/Bitmap.h"
#include "view/Renderer.h"

#include <gtest/gtest.h>

namespace {

struct Px {
    int r, g, b;
};

Px At(const Bitmap& bmp, int x, int y) {
    const uint8_t* p = bmp.PixelFromTop(x, y);
    return {p[2], p[1], p[0]};
}

bool Is(Px p, int r, int g, int b) { return p.r == r && p.g == g && p.b == b; }

std::shared_ptr<mmText> AddText(DrawingDatabase& db, const std::string& s, double height, double x, double y,
                                uint32_t rgb) {
    auto t = std::make_shared<mmText>(s, db.glyphs);
    t->rgb = rgb;
    t->SetInsertionPoint(x, y);
    t->SetHeight(height, db.glyphs);
    t->Layout(db.glyphs);
    db.AppendEntity(t);
    ++db.entityCounter;
    return t;
}

// Stretches of ink along one row of the image.
struct InkRun {
    int start, end;  // [start, end)
};

std::vector<InkRun> InkRunsOf(const Bitmap& bmp, int row, Px background) {
    std::vector<InkRun> runs;
    int start = -1;
    for (int x = 0; x <= bmp.width; ++x) {
        const bool ink = x < bmp.width && !Is(At(bmp, x, row), background.r, background.g, background.b);
        if (ink && start < 0) start = x;
        if (!ink && start >= 0) {
            runs.push_back({start, x});
            start = -1;
        }
    }
    return runs;
}

}  // namespace

TEST(TextRender, CountersOfOStayUnpaintedAndTheNextTextFillsCleanly) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_TRUE(db.glyphs.FontFound());
    AddText(db, "O", 100, 0, 0, 0x000000);
    AddText(db, "O", 100, 150, 0, 0x000000);
    auto bmp = RenderDrawing(db, 600, 0, false);
    ASSERT_TRUE(bmp);
    const int row = bmp->height / 2;
    const std::vector<InkRun> runs = InkRunsOf(*bmp, row, {255, 255, 255});
    // Two rings: four crossings of ink on the middle row, holes between them.
    ASSERT_EQ(runs.size(), 4u);
    for (const InkRun& r : runs) {
        ASSERT_GE(r.end - r.start, 4);
        // Inside a ring the fill is black; its edges carry the grey outline.
        const Px mid = At(*bmp, (r.start + r.end) / 2, row);
        EXPECT_TRUE(Is(mid, 0, 0, 0)) << mid.r << "," << mid.g << "," << mid.b;
    }
    for (int hole = 0; hole < 2; ++hole) {
        const int x = (runs[2 * hole].end + runs[2 * hole + 1].start) / 2;
        EXPECT_TRUE(Is(At(*bmp, x, row), 255, 255, 255)) << "hole " << hole;
    }
    // Nothing is painted outside the letters (the cover quads leave no trace).
    EXPECT_TRUE(Is(At(*bmp, 1, 1), 255, 255, 255));
    EXPECT_TRUE(Is(At(*bmp, bmp->width - 2, bmp->height - 2), 255, 255, 255));
}

TEST(TextRender, WhiteTextOnBlackAndRedMTextKeepTheirColours) {
    DrawingDatabase db;
    db.ResetDrawing(false, true);
    AddText(db, "I", 100, 0, 0, 0xFFFFFF);
    auto m = std::make_shared<mmMText>("I", db.glyphs);
    m->rgb = 0x0000FF;  // red
    m->SetInsertionPoint(60, 0);
    m->height = 100;
    m->SetText(m->text, db.glyphs);
    m->Layout(db.glyphs);
    db.AppendEntity(m);
    auto bmp = RenderDrawing(db, 400, 0, false);
    ASSERT_TRUE(bmp);
    const int row = bmp->height / 2;
    const std::vector<InkRun> runs = InkRunsOf(*bmp, row, {0, 0, 0});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(Is(At(*bmp, (runs[0].start + runs[0].end) / 2, row), 255, 255, 255));
    EXPECT_TRUE(Is(At(*bmp, (runs[1].start + runs[1].end) / 2, row), 255, 0, 0));
    // The red text's outline is the dark red of value 0.25 at its edge.
    const Px edge = At(*bmp, runs[1].start, row);
    EXPECT_GT(edge.r, 0);
    EXPECT_EQ(edge.g, 0);
    EXPECT_EQ(edge.b, 0);
}
