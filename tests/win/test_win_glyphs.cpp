// GDI outlines of Arial (Liberation Sans under Wine) in font units at the em
// size, in the form the glyph cache takes on every platform.
#include "platform/GlyphSource.h"
#include "render/GlyphCache.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<GlyphSource> Source() {
    auto source = GlyphSource::Open();
    EXPECT_NE(source, nullptr);
    return source;
}

TEST(GdiGlyphs, ArialMetricsAtTheEmSquare) {
    auto source = Source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->UnitsPerEm(), 2048.0);
    GlyphOutline a;
    ASSERT_TRUE(source->Glyph('A', a));
    EXPECT_EQ(a.advance, 1366.0);  // Arial's advance of "A", shared by its metric twin
    EXPECT_GT(a.boxHeight, 1300.0);
    EXPECT_EQ(a.originY, a.boxHeight);  // the "A" stands on the base line
    ASSERT_EQ(a.contours.size(), 2u);  // the outline and the counter
}

TEST(GdiGlyphs, CurvesComeAsConicsAndClosingLinesAreImplied) {
    auto source = Source();
    ASSERT_NE(source, nullptr);
    GlyphOutline o;
    ASSERT_TRUE(source->Glyph('O', o));
    ASSERT_EQ(o.contours.size(), 2u);
    size_t conics = 0;
    for (const GlyphContour& c : o.contours) {
        ASSERT_FALSE(c.segments.empty());
        for (const GlyphSegment& s : c.segments) conics += s.kind == GlyphSegment::Conic;
        const GlyphSegment& last = c.segments.back();
        EXPECT_FALSE(last.kind == GlyphSegment::Line && last.end.x == c.start.x && last.end.y == c.start.y);
        // Every point lies within the black box.
        for (const GlyphSegment& s : c.segments) {
            EXPECT_GE(s.end.x, o.originX - 1);
            EXPECT_LE(s.end.x, o.originX + o.boxWidth + 1);
            EXPECT_LE(s.end.y, o.originY + 1);
            EXPECT_GE(s.end.y, o.originY - o.boxHeight - 1);
        }
    }
    EXPECT_GT(conics, 8u);
}

TEST(GdiGlyphs, BlankAndMissingGlyphs) {
    auto source = Source();
    ASSERT_NE(source, nullptr);
    GlyphOutline space;
    ASSERT_TRUE(source->Glyph(' ', space));
    EXPECT_TRUE(space.contours.empty());
    EXPECT_EQ(space.advance, 569.0);
    EXPECT_EQ(space.boxWidth, 0.0);  // not GDI's 1 x 1 box of blank glyphs
    GlyphOutline none;
    EXPECT_FALSE(source->Glyph(0x81, none));
    EXPECT_FALSE(source->Glyph(0x1F600, none));
    EXPECT_TRUE(none.contours.empty());
    GlyphOutline euro;
    EXPECT_TRUE(source->Glyph(0x20AC, euro));
    EXPECT_EQ(euro.contours.size(), 1u);
}

TEST(GdiGlyphs, CacheFromGdiHasTheRecordsOfTheFaceHeight) {
    GlyphCache cache;
    cache.Rebuild();
    ASSERT_EQ(cache.Size(), GlyphCache::kRecordCount);
    const GlyphRecord* a = cache.Find('A');
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->advance, 1366.0 * 1000.0 / 2048.0, 1e-9);
    EXPECT_GT(a->boxHeight, 0.0);
    const GlyphRecord* o = cache.Find('O');
    ASSERT_EQ(o->contours.size(), 2u);
    for (const auto& c : o->contours) {
        EXPECT_EQ(c.front().x, c.back().x);
        EXPECT_EQ(c.front().y, c.back().y);
    }
    EXPECT_TRUE(cache.Find(' ')->contours.empty());
    EXPECT_FALSE(cache.Find(0xFF)->contours.empty());  // y diaeresis
}

}  // namespace
