// The glyph outline cache: records, contours, quadratic steps, metrics.
#include "platform/GlyphSource.h"
#include "render/Cp1252.h"
#include "render/GlyphCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Built on the first call and then shared, so the tests that only look at records load the face
// once.
const GlyphCache& RealCache() {
    static GlyphCache cache = [] {
        GlyphCache c;
        c.Rebuild();
        return c;
    }();
    return cache;
}

// A face of hand-made outlines.
class FakeSource final : public GlyphSource {
public:
    // The em sets the scale of the records: with 2000, an outline width of 600 becomes 600 * 1000
    // / 2000 = 300.
    explicit FakeSource(double em) : em_(em) {}
    double UnitsPerEm() const override { return em_; }
    // An absent code point returns false and leaves the output as it was, which is how a face
    // without that glyph is played.
    bool Glyph(uint32_t cp, GlyphOutline& out) override {
        auto it = glyphs.find(cp);
        if (it == glyphs.end()) return false;
        out = it->second;
        return true;
    }
    std::map<uint32_t, GlyphOutline> glyphs;

private:
    double em_;
};

}  // namespace

TEST(GlyphCache, RebuildHoldsU0000ToU00FFAndBuildsOthersOnFirstUse) {
    GlyphCache c;
    c.Rebuild();
    // Stops the test here, as the checks that follow need outlines from a real face.
    ASSERT_TRUE(c.FontFound()) << "the test face (PLOTVANE_FONT) did not load";
    EXPECT_EQ(c.Size(), GlyphCache::kRecordCount);
    ASSERT_NE(c.Find('A'), nullptr);
    EXPECT_GT(c.Find('A')->boxHeight, 0.0);
    EXPECT_FALSE(c.Record(0xFF).contours.empty());  // y diaeresis
    // Cyrillic Zhe from the main face: one record more, the same one again.
    const GlyphRecord* zhe = c.Find(0x416);
    ASSERT_NE(zhe, nullptr);
    EXPECT_FALSE(zhe->contours.empty());
    EXPECT_FALSE(c.IsMissingBox(zhe));
    EXPECT_EQ(c.Size(), GlyphCache::kRecordCount + 1);
    EXPECT_EQ(c.Find(0x416), zhe);
    EXPECT_EQ(c.Size(), GlyphCache::kRecordCount + 1);
}

TEST(GlyphCache, MetricsAreInUnitsOfAFaceOf1000) {
    // The expected advance is about 666.99, so a record left in the face's own 2048 units would
    // fail by a wide margin.
    const GlyphRecord& a = RealCache().Record('A');
    // Arial and Liberation Sans: advance 1366 of 2048 units.
    EXPECT_NEAR(a.advance, 1366.0 * 1000.0 / 2048.0, 1e-9);
    EXPECT_EQ(a.zero1, 0.0);
    EXPECT_EQ(a.zero2, 0.0);
    EXPECT_EQ(a.zero3, 0.0);
    // The box height is the outline's own height.
    double lo = 1e9, hi = -1e9;
    for (const auto& contour : a.contours)
        for (const GlyphPoint& p : contour) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
    EXPECT_NEAR(hi - lo, a.boxHeight, 1e-9);
}

TEST(GlyphCache, SpaceHasAnAdvanceAndNoContours) {
    const GlyphRecord& s = RealCache().Record(32);
    EXPECT_GT(s.advance, 0.0);
    EXPECT_TRUE(s.contours.empty());
}

TEST(GlyphCache, LetterOHasTwoClosedContours) {
    const GlyphRecord& o = RealCache().Record('O');
    ASSERT_EQ(o.contours.size(), 2u);
    // The first point is stored again at the end, so code that walks a contour gets its closing
    // edge without wrapping round.
    for (const auto& contour : o.contours) {
        ASSERT_GE(contour.size(), 4u);
        EXPECT_EQ(contour.front().x, contour.back().x);
        EXPECT_EQ(contour.front().y, contour.back().y);
    }
}

TEST(GlyphCache, RecordsAreByCodePoint) {
    const GlyphCache& c = RealCache();
    EXPECT_FALSE(c.Record(0x20AC).contours.empty());  // euro sign
    EXPECT_FALSE(c.Record(0xE9).contours.empty());    // e acute
    // Control characters draw nothing and take no room.
    for (unsigned code : {0u, 9u, 13u, 31u, 127u, 0x80u, 0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) {
        EXPECT_TRUE(c.Record(code).contours.empty()) << code;
        EXPECT_EQ(c.Record(code).advance, 0.0) << code;
    }
    // Records go by Unicode, where 0x80 is a control character with an empty record, while the
    // same byte in code page 1252 is the euro sign. A byte of such text therefore has to be
    // converted before a record is looked up.
    EXPECT_EQ(Cp1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(Cp1252ToUnicode(0x9F), 0x178u);
    EXPECT_EQ(Cp1252ToUnicode(0xE9), 0xE9u);
    EXPECT_EQ(UnicodeToCp1252(0x20AC), 0x80);
    // A character that the code page lacks becomes a question mark, so the converted text keeps a
    // place for it.
    EXPECT_EQ(UnicodeToCp1252(0x4E2D), '?');
    EXPECT_EQ(WideToCp1252(L"A\u00e9\u20ac\u4e2d"), std::string("A\xE9\x80?"));
}

TEST(GlyphCache, NoFontGivesEmptyRecords) {
    GlyphCache c;
    // An explicit null source stands for having no font. The 256 records are still made, so
    // lookups have something to return.
    c.Rebuild(nullptr);
    EXPECT_FALSE(c.FontFound());
    ASSERT_EQ(c.Size(), 256u);
    // The last two codes lie above the 256 prepared records and must give an empty record as well.
    for (uint32_t code : {0u, 65u, 255u, 0x416u, 0x4E2Du}) {
        const GlyphRecord& r = c.Record(code);
        EXPECT_TRUE(r.contours.empty());
        EXPECT_EQ(r.boxHeight, 0.0);
    }
}

// A run of three quadratic control points after the start A gives two steps
// (to the midpoint of q0 and q1, then to q2), three points each.
TEST(GlyphCache, ThreePointQuadraticRecordGivesSixPoints) {
    FakeSource src(2000.0);  // scaled by 1000 / 2000
    GlyphOutline o;
    o.boxWidth = 600;
    o.boxHeight = 400;
    o.advance = 700;
    o.originX = 20;
    GlyphContour c;
    c.start = {0, 0};
    // The first two points are off the curve and the last is on it. The curve passes through the
    // unlisted midpoint of the first two, (600, 300), which scales to (300, 150).
    const GlyphOutlinePoint q[3] = {{600, 0}, {600, 600}, {0, 600}};
    AppendQuadraticSpline(c, q, 3);
    o.contours.push_back(c);
    src.glyphs['Q'] = o;

    GlyphRecord r;
    ASSERT_TRUE(GlyphCache::BuildGlyph(src, 'Q', r));
    EXPECT_EQ(r.boxWidth, 300);
    EXPECT_EQ(r.boxHeight, 200);
    EXPECT_EQ(r.advance, 350);
    EXPECT_EQ(r.originX, 10);
    ASSERT_EQ(r.contours.size(), 1u);
    const auto& p = r.contours[0];
    ASSERT_EQ(p.size(), 8u);  // start, 6 curve points, start again

    // The weights are worked out in float and applied to doubles, and the exact comparisons below
    // depend on that same rounding. For k = 1 the weights are about 4/9, 4/9 and 1/9, so bez(0,
    // 300, 300, 1) is about 166.67.
    auto bez = [](double a, double c, double e, int k) {
        const float t = float(k) / 3.0f;
        const float w0 = (1 - t) * (1 - t), w1 = 2 * t * (1 - t), w2 = t * t;
        return w0 * a + w1 * c + w2 * e;
    };
    // Scaled: A (0,0), q0 (300,0), midpoint (300,150), q1 (300,300), end (0,300).
    for (int k = 1; k <= 3; ++k) {
        EXPECT_DOUBLE_EQ(p[k].x, bez(0, 300, 300, k));
        EXPECT_DOUBLE_EQ(p[k].y, bez(0, 0, 150, k));
        EXPECT_DOUBLE_EQ(p[3 + k].x, bez(300, 300, 0, k));
        EXPECT_DOUBLE_EQ(p[3 + k].y, bez(150, 300, 300, k));
    }
    // At k = 3 the parameter is exactly 1, so each step ends on its end point with no rounding
    // left over.
    EXPECT_DOUBLE_EQ(p[3].x, 300);
    EXPECT_DOUBLE_EQ(p[3].y, 150);
    EXPECT_DOUBLE_EQ(p[6].x, 0);
    EXPECT_DOUBLE_EQ(p[6].y, 300);
    EXPECT_EQ(p[7].x, 0);
    EXPECT_EQ(p[7].y, 0);
}

TEST(GlyphCache, FailedGlyphsKeepEmptyRecordsAndTheRebuildGoesOn) {
    FakeSource src(1000.0);
    GlyphOutline bad;
    // A NaN advance makes the glyph unusable though the source reports it as found. Its record
    // must read as empty with an advance of 0, or the NaN would spread into later sums.
    bad.advance = std::nan("");
    src.glyphs['B'] = bad;
    GlyphOutline line;
    line.advance = 500;
    line.boxHeight = 700;
    GlyphContour c;
    c.start = {0, 0};
    // A line uses only its end point, so the control point is left at its default.
    c.segments.push_back({GlyphSegment::Line, {}, {100, 700}});
    line.contours.push_back(c);
    src.glyphs['A'] = line;

    GlyphCache cache;
    cache.Rebuild(&src);
    ASSERT_EQ(cache.Size(), 256u);
    // The face counts as found even though one of its two glyphs failed and the other codes have
    // no outline.
    EXPECT_TRUE(cache.FontFound());
    EXPECT_TRUE(cache.Record('B').contours.empty());
    EXPECT_EQ(cache.Record('B').advance, 0.0);
    ASSERT_EQ(cache.Record('A').contours.size(), 1u);
    EXPECT_EQ(cache.Record('A').contours[0].size(), 3u);  // start, line end, start
    // With an em of 1000 the scale is 1, so the advance comes through unchanged.
    EXPECT_EQ(cache.Record('A').advance, 500.0);
}
