// Texts beyond one code page on Windows: MultiByteToWideChar decodes the
// code pages, and the glyph cache finds Cyrillic in Arial and Chinese in a
// fallback face of the list (when Wine has one installed).
#include "entities/ReaderText.h"
#include "platform/GlyphSource.h"
#include "render/GlyphCache.h"

#include <gtest/gtest.h>

TEST(WinText, CodePagesDecodeThroughTheSystem) {
    TextDecoder cyrillic(1251);
    EXPECT_EQ(cyrillic.Decode("\xCB\xE8\xF1\xF2"), (std::u32string{0x41B, 0x438, 0x441, 0x442}));
    TextDecoder chinese(936);
    EXPECT_EQ(chinese.Decode("\xD6\xD0\xCE\xC4"), (std::u32string{0x4E2D, 0x6587}));
    // A lead byte with nothing after it is invalid.
    EXPECT_EQ(chinese.Decode("a\xD6"), (std::u32string{'a', 0xFFFD}));
    TextDecoder utf8(65001);
    EXPECT_EQ(utf8.Decode("\xD0\x96\xFF"), (std::u32string{0x416, 0xFFFD}));
}

TEST(WinText, CyrillicComesFromTheMainFaceAndChineseFromAFallback) {
    GlyphCache cache;
    cache.Rebuild();
    ASSERT_TRUE(cache.FontFound());
    const GlyphRecord* el = cache.Find(0x41B);
    ASSERT_NE(el, nullptr);
    EXPECT_FALSE(cache.IsMissingBox(el));
    EXPECT_FALSE(el->contours.empty());
    EXPECT_EQ(cache.FallbackFaces(), 0u);
    if (!GlyphSource::OpenFallback(0x4E2D, {})) GTEST_SKIP() << "no face of the fallback list has Chinese here";
    const GlyphRecord* zhong = cache.Find(0x4E2D);
    ASSERT_NE(zhong, nullptr);
    EXPECT_FALSE(cache.IsMissingBox(zhong));
    EXPECT_FALSE(zhong->contours.empty());
    EXPECT_EQ(cache.FallbackFaces(), 1u);
}
