// Texts beyond one code page in the real off-screen image: Cyrillic from a
// code page DXF, Chinese from a UTF-8 DXF through a fallback face, the
// empty box of a character no face has, special codes and escapes.
#include "drawing/DrawingDatabase.h"
#include "entities/ReaderText.h"
#include "dxf/DxfReader.h"
#include "entities/TextGlyphRun.h"
#include "entities/mmBlock.h"
#include "entities/TextPlacement.h"
#include "entities/mmMText.h"
#include "entities/mmText.h"
#include "platform/GlobalMemory.h"
#include "platform/GlyphSource.h"
#include "plugin/ConversionDriver.h"
#include "render/GlyphCache.h"
#include "tests/dxf/DxfTestUtil.h"
#include "tests/text/TextInk.h"
#include "render/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace dxftest;
using namespace textink;

namespace {

std::string Header(const std::string& version, const std::string& codePage) {
    return Section("HEADER", Groups({{9, "$ACADVER"}, {1, version}, {9, "$DWGCODEPAGE"}, {3, codePage}}));
}

std::string TextEntity(const std::string& text, double height = 10) {
    return Groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, std::to_string(height)}, {1, text}});
}

std::string Dxf(const std::string& header, const std::string& entities) {
    return header + Section("ENTITIES", entities) + "  0\nEOF\n";
}

bool Read(DrawingDatabase& db, const std::string& name, const std::string& bytes) {
    db.ResetDrawing(false, false);
    const auto path = WriteFile(name, bytes);
    return ReadDxfFile(db, path.wstring());
}

const mmText* FirstText(const DrawingDatabase& db) {
    for (const auto& e : db.entities)
        if (auto* t = dynamic_cast<const mmText*>(e.get())) return t;
    return nullptr;
}

const mmMText* FirstMText(const DrawingDatabase& db) {
    for (const auto& e : db.entities)
        if (auto* t = dynamic_cast<const mmMText*>(e.get())) return t;
    return nullptr;
}

// A drawing of one text of these code points, rendered.
std::unique_ptr<Bitmap> RenderCodePoints(const std::u32string& text, int width = 600) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    auto t = std::make_shared<mmText>(text, db.glyphs);
    t->rgb = 0;
    t->SetInsertionPoint(0, 0);
    t->SetHeight(10, db.glyphs);
    t->Layout(db.glyphs);
    db.AppendEntity(t);
    ++db.entityCounter;
    return RenderDrawing(db, width, 0, false);
}

bool SameImage(const Bitmap& a, const Bitmap& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

bool HasCjkFace() { return GlyphSource::OpenFallback(0x4E2D, {}) != nullptr; }

}  // namespace

TEST(UnicodeText, CyrillicAnsi1251DxfDrawsItsCharacters) {
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, "cyr1251.dxf", Dxf(Header("AC1015", "ANSI_1251"), TextEntity("\xCB\xE8\xF1\xF2"))));
    const mmText* t = FirstText(db);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, (std::u32string{0x41B, 0x438, 0x441, 0x442}));
    for (char32_t c : t->text) EXPECT_FALSE(db.glyphs.IsMissingBox(db.glyphs.Find(c)));
    auto bmp = RenderDrawing(db, 600, 0, false);
    ASSERT_TRUE(bmp);
    // Ink in the place of each of the four glyphs.
    const std::vector<InkBox> cols = InkColumns(*bmp, 4);
    ASSERT_EQ(cols.size(), 4u);
    for (size_t i = 0; i < cols.size(); ++i) EXPECT_GT(cols[i].pixels, 20) << "glyph " << i;
    // The image of the code points themselves, not of the bytes read as
    // Windows-1252.
    auto same = RenderCodePoints(t->text);
    auto latin = RenderCodePoints(U"\u00CB\u00E8\u00F1\u00F2");
    ASSERT_TRUE(same && latin);
    EXPECT_TRUE(SameImage(*bmp, *same));
    EXPECT_FALSE(SameImage(*bmp, *latin));
}

TEST(UnicodeText, Utf8R2010DxfDrawsChineseFromAFallbackFace) {
    if (!HasCjkFace()) GTEST_SKIP() << "no face with Chinese characters is installed";
    DrawingDatabase db;
    // The code page the header names does not count from 2007 on.
    ASSERT_TRUE(Read(db, "utf8.dxf", Dxf(Header("AC1024", "ANSI_1252"), TextEntity("\xE4\xB8\xAD\xE4\xB8\xAD"))));
    const mmText* t = FirstText(db);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, (std::u32string{0x4E2D, 0x4E2D}));
    const GlyphRecord* zhong = db.glyphs.Find(0x4E2D);
    ASSERT_NE(zhong, nullptr);
    EXPECT_FALSE(db.glyphs.IsMissingBox(zhong));
    EXPECT_EQ(db.glyphs.FallbackFaces(), 1u);
    auto bmp = RenderDrawing(db, 600, 0, false);
    ASSERT_TRUE(bmp);
    const std::vector<InkBox> cols = InkColumns(*bmp, 2);
    ASSERT_EQ(cols.size(), 2u);
    const InkBox all = InkOf(*bmp);
    const int split = (all.minX + all.maxX) / 2;  // between the two glyphs
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(cols[size_t(i)].pixels, 50) << "glyph " << i;
        // The vertical stroke of the character runs through the middle of
        // its ink, where an empty box would be hollow.
        const InkBox g = i == 0 ? InkIn(*bmp, 0, 0, split, bmp->height) : InkIn(*bmp, split, 0, bmp->width, bmp->height);
        ASSERT_FALSE(g.Empty());
        const int midX = (g.minX + g.maxX) / 2, midY = (g.minY + g.maxY) / 2;
        EXPECT_FALSE(InkIn(*bmp, midX - 1, midY - 1, midX + 2, midY + 2).Empty()) << "glyph " << i;
    }
}

TEST(UnicodeText, ACharacterNoFaceHasDrawsAnEmptyBoxOfItsAdvance) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    ASSERT_TRUE(db.glyphs.FontFound());
    const GlyphRecord* box = db.glyphs.Find(0x10FFFD);  // a private use character
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(db.glyphs.IsMissingBox(box));
    EXPECT_GT(box->advance, 0.0);
    auto bmp = RenderCodePoints(U"\U0010FFFD");
    ASSERT_TRUE(bmp);
    const InkBox all = InkOf(*bmp);
    ASSERT_FALSE(all.Empty());
    // A frame: ink at its sides, none inside.
    const int midX = (all.minX + all.maxX) / 2, midY = (all.minY + all.maxY) / 2;
    EXPECT_FALSE(InkIn(*bmp, all.minX, midY, all.minX + 2, midY + 1).Empty());
    EXPECT_FALSE(InkIn(*bmp, all.maxX - 1, midY, all.maxX + 1, midY + 1).Empty());
    EXPECT_TRUE(InkIn(*bmp, midX - 3, midY - 3, midX + 4, midY + 4).Empty());
}

TEST(UnicodeText, DiameterCodeAndEscapeDrawTheSameSign) {
    DrawingDatabase a, b;
    ASSERT_TRUE(Read(a, "pc.dxf", Dxf("", TextEntity("%%c28"))));
    ASSERT_TRUE(Read(b, "esc.dxf", Dxf("", TextEntity("\\U+00D828"))));
    ASSERT_NE(FirstText(a), nullptr);
    ASSERT_NE(FirstText(b), nullptr);
    EXPECT_EQ(FirstText(a)->text, U"\u00D828");
    EXPECT_EQ(FirstText(b)->text, U"\u00D828");
    auto ia = RenderDrawing(a, 400, 0, false), ib = RenderDrawing(b, 400, 0, false);
    auto plain = RenderCodePoints(U"O28", 400);
    ASSERT_TRUE(ia && ib && plain);
    EXPECT_TRUE(SameImage(*ia, *ib));
    EXPECT_FALSE(SameImage(*ia, *plain));
    EXPECT_EQ(InkColumns(*ia, 3)[0].pixels > 0, true);
}

TEST(UnicodeText, ParagraphBreakInDxfMTextStartsANewLine) {
    DrawingDatabase db;
    const std::string mtext = Groups({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "10"},
                                      {71, "7"}, {1, "AB\\PAB"}});
    ASSERT_TRUE(Read(db, "para.dxf", Dxf("", mtext)));
    auto bmp = RenderDrawing(db, 400, 0, false);
    ASSERT_TRUE(bmp);
    // Two bands of ink, one above the other, with empty rows between.
    const InkBox all = InkOf(*bmp);
    ASSERT_FALSE(all.Empty());
    int bands = 0;
    bool inBand = false;
    for (int y = all.minY; y <= all.maxY + 1; ++y) {
        const bool ink = y <= all.maxY && !InkIn(*bmp, 0, y, bmp->width, y + 1).Empty();
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    EXPECT_EQ(bands, 2);
    // Each line as wide as the other, far less than twice as wide as high.
    EXPECT_LT(all.maxX - all.minX, 2 * (all.maxY - all.minY));
}

TEST(UnicodeText, ConcurrentConversionsOfChineseTextsGiveTheirSingleThreadImages) {
    if (!HasCjkFace()) GTEST_SKIP() << "no face with Chinese characters is installed";
    const std::string names[] = {"c0.dxf", "c1.dxf", "c2.dxf", "c3.dxf"};
    const char* texts[] = {"\xE4\xB8\xAD\xE6\x96\x87", "\xE6\x97\xA5\xE6\x9C\xAC", "\xED\x95\x9C", "\xD0\x96\xE4\xB8\xAD"};
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(WriteFile(names[i], Dxf(Header("AC1024", "ANSI_1252"), TextEntity(texts[i]))).string());
    auto convert = [](const std::string& path) {
        char buffer[256] = "w=300;";
        GlobalHandle h = ConvertDrawing(path.c_str(), buffer, sizeof buffer, false, false);
        std::vector<uint8_t> dib;
        if (!h) return dib;
        const auto* bytes = static_cast<const uint8_t*>(GlobalBlockLock(h));
        dib.assign(bytes, bytes + GlobalBlockSize(h));
        GlobalBlockUnlock(h);
        GlobalBlockFree(h);
        return dib;
    };
    std::vector<std::vector<uint8_t>> single;
    for (const auto& p : paths) single.push_back(convert(p));
    for (const auto& s : single) ASSERT_FALSE(s.empty());
    std::vector<std::vector<uint8_t>> got(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[i] = convert(paths[i % 4]); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], single[i % 4]) << i;
}

TEST(TextPlacement, EachJustificationPutsTheInkOnItsSideOfTheAlignmentPoint) {
    // Alignment point (100, 50), height 10; the ink's box against it.
    const struct {
        int h, v;
        const char* where;  // x: l = ink right of the point, c = centred, r = left of it;
                            // y: b = above, m = centred, t = below, d = above with descenders below
    } cases[] = {
        {1, 0, "cb"}, {2, 0, "rb"}, {4, 0, "cm"}, {0, 1, "ld"}, {0, 2, "lm"},
        {0, 3, "lt"}, {1, 3, "ct"}, {2, 2, "rm"}, {2, 1, "rd"},
    };
    for (const auto& k : cases) {
        DrawingDatabase db;
        const std::string entity =
            Groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "100"}, {21, "50"}, {31, "0"},
                    {40, "10"}, {1, "HHpH"}, {72, std::to_string(k.h)}, {73, std::to_string(k.v)}});
        ASSERT_TRUE(Read(db, "just.dxf", Dxf("", entity)));
        const mmText* t = FirstText(db);
        ASSERT_NE(t, nullptr);
        const Extents& e = t->extents;
        const double midX = (e.minX + e.maxX) / 2, midY = (e.minY + e.maxY) / 2;
        const std::string label = std::to_string(k.h) + "/" + std::to_string(k.v);
        switch (k.where[0]) {
        case 'l': EXPECT_NEAR(e.minX, 100, 1.0) << label; break;
        case 'c': EXPECT_NEAR(midX, 100, 1.0) << label; break;
        case 'r': EXPECT_NEAR(e.maxX, 100, 1.5) << label; break;
        }
        switch (k.where[1]) {
        case 'b': EXPECT_NEAR(e.minY, 50 - 0.3 * 10, 0.5) << label; break;  // the descender of "p"
        case 'd': EXPECT_NEAR(e.minY, 50, 0.3) << label; break;
        case 'm': EXPECT_NEAR(e.maxY - 10 / 2.0, 50, 0.3) << label; break;
        case 't': EXPECT_NEAR(e.maxY, 50, 0.3) << label; break;
        }
        (void)midY;
    }
}

TEST(TextPlacement, RightAlignedTextInTheImageEndsAtItsPoint) {
    // A right-aligned text and a vertical line through its alignment point:
    // the text's ink lies left of the line.
    DrawingDatabase db;
    const std::string entities =
        Groups({{0, "LINE"}, {8, "0"}, {10, "100"}, {20, "40"}, {30, "0"}, {11, "100"}, {21, "70"}, {31, "0"}}) +
        Groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "100"}, {21, "50"}, {31, "0"},
                {40, "10"}, {1, "HHHH"}, {72, "2"}});
    ASSERT_TRUE(Read(db, "right.dxf", Dxf("", entities)));
    auto bmp = RenderDrawing(db, 600, 0, false);
    ASSERT_TRUE(bmp);
    const InkBox all = InkOf(*bmp);
    ASSERT_FALSE(all.Empty());
    // The line is the rightmost ink; the text's rows, away from the line's
    // column, carry ink only to its left.
    const int lineX = all.maxX;
    const int midRow = (all.minY + all.maxY) / 2;
    EXPECT_FALSE(InkIn(*bmp, all.minX, midRow - 5, lineX - 3, midRow + 5).Empty());
    EXPECT_GT(lineX - all.minX, bmp->width / 2);
}

TEST(TextPlacement, FitAndAlignedRunBetweenTheirPoints) {
    for (int h : {3, 5}) {
        DrawingDatabase db;
        const std::string entity =
            Groups({{0, "TEXT"}, {8, "0"}, {10, "10"}, {20, "0"}, {30, "0"}, {11, "110"}, {21, "0"}, {31, "0"},
                    {40, "5"}, {1, "HH"}, {72, std::to_string(h)}});
        ASSERT_TRUE(Read(db, "fit.dxf", Dxf("", entity)));
        const mmText* t = FirstText(db);
        ASSERT_NE(t, nullptr);
        // The ink from the first point to the second.
        EXPECT_NEAR(t->extents.minX, 10, 0.01) << h;
        EXPECT_NEAR(t->extents.maxX, 110, 0.01) << h;
        if (h == 5) {
            EXPECT_EQ(t->height, 5);  // fit: the width stretches
        }
        if (h == 3) {
            EXPECT_GT(t->height, 20);  // aligned: the height follows
        }
    }
}

TEST(TextPlacement, WidthFactorObliqueAndMirroringShapeTheGlyphs) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    auto make = [&](double wf, double ob, int gen) {
        mmText t(std::u32string(U"HH"), db.glyphs);
        TextPlacement p;
        p.insertX = 50;
        p.height = 10;
        p.widthFactor = wf;
        p.obliqueDegrees = ob;
        p.generation = gen;
        PlaceText(t, p, db.glyphs);
        return t;
    };
    const mmText plain = make(1, 0, 0), wide = make(2, 0, 0), slanted = make(1, 30, 0), back = make(1, 0, 2),
                 down = make(1, 0, 4);
    EXPECT_NEAR(wide.width, 2 * plain.width, 1e-9);
    EXPECT_NEAR(wide.extents.maxX - wide.extents.minX, 2 * (plain.extents.maxX - plain.extents.minX), 0.5);
    // Slanted: the top leans right by height x tan 30.
    EXPECT_NEAR(slanted.extents.maxX - plain.extents.maxX, 10 * std::tan(kPi / 6), 0.2);
    // Backwards: the ink runs left of the insertion point; upside down: below it.
    EXPECT_LE(back.extents.maxX, 50.01);
    EXPECT_NEAR(back.extents.minX, 50 - (plain.extents.maxX - 50), 0.2);
    EXPECT_LE(down.extents.maxY, 0.01);
    EXPECT_NEAR(down.extents.minY, -plain.extents.maxY, 0.01);
}

TEST(MTextLayout, WrappedTextKeepsItsInkWithinTheReferenceWidth) {
    DrawingDatabase db;
    const std::string words = "Lorem ipsum dolor sit amet consectetur adipiscing elit vitae congue mus odio lobortis";
    const std::string mtext = Groups({{0, "MTEXT"}, {8, "0"}, {10, "10"}, {20, "100"}, {30, "0"}, {40, "2.5"},
                                      {41, "40"}, {71, "1"}, {1, words}});
    const std::string marker = Groups({{0, "LINE"}, {8, "0"}, {10, "50"}, {20, "60"}, {30, "0"}, {11, "50"},
                                       {21, "105"}, {31, "0"}});
    ASSERT_TRUE(Read(db, "wrap.dxf", Dxf("", mtext + marker)));
    const mmMText* m = FirstMText(db);
    ASSERT_NE(m, nullptr);
    // Lines broken at spaces, every line within 40 units.
    size_t breaks = 0;
    for (char32_t c : m->text) breaks += c == '\n';
    EXPECT_GE(breaks, 3u);
    EXPECT_LE(m->extents.maxX, 50.0);
    EXPECT_GE(m->extents.maxX, 40.0);
    EXPECT_LT(m->extents.minY, 100 - 2.5 * 1.65 * 3);
    // In the image: the text's ink stays left of the line at the reference
    // width (the rightmost ink column is the line's).
    auto bmp = RenderDrawing(db, 500, 0, false);
    ASSERT_TRUE(bmp);
    const InkBox all = InkOf(*bmp);
    ASSERT_FALSE(all.Empty());
    const InkBox right = InkIn(*bmp, all.maxX + 1 - 4, 0, bmp->width, bmp->height);
    EXPECT_LE(right.maxX - right.minX, 3);  // only the line's few columns
    // Closer line spacing: the same lines take less height.
    DrawingDatabase tight;
    const std::string close = Groups({{0, "MTEXT"}, {8, "0"}, {10, "10"}, {20, "100"}, {30, "0"}, {40, "2.5"},
                                      {41, "40"}, {44, "0.5"}, {71, "1"}, {1, words}});
    ASSERT_TRUE(Read(tight, "tight.dxf", Dxf("", close)));
    const auto* t = dynamic_cast<const mmMText*>(tight.entities.back().get());
    ASSERT_NE(t, nullptr);
    EXPECT_LT(t->extents.maxY - t->extents.minY, m->extents.maxY - m->extents.minY);
}

TEST(MTextLayout, WrappingMeasuresTallerRunsAtTheirHeight) {
    // A run twice as high in the middle of the words: its characters are
    // twice as wide, and the lines holding them still end within 40 units.
    DrawingDatabase db;
    const std::string words =
        "Lorem ipsum {\\H2x;dolor sit amet consectetur adipiscing} elit vitae congue mus odio lobortis";
    const std::string mtext = Groups({{0, "MTEXT"}, {8, "0"}, {10, "10"}, {20, "100"}, {30, "0"}, {40, "2.5"},
                                      {41, "40"}, {71, "1"}, {1, words}});
    ASSERT_TRUE(Read(db, "wrap_tall.dxf", Dxf("", mtext)));
    const mmMText* m = FirstMText(db);
    ASSERT_NE(m, nullptr);
    size_t breaks = 0;
    for (char32_t c : m->text) breaks += c == '\n';
    EXPECT_GE(breaks, 4u);
    EXPECT_LE(m->extents.maxX, 50.0);
    EXPECT_GE(m->extents.maxX, 40.0);
}

TEST(MTextLayout, WrapBreaksOnlyAtSpacesAndInLinearTime) {
    DrawingDatabase db;
    db.ResetDrawing(false, false);
    // No-break spaces hold, a word wider than the width stays whole.
    EXPECT_EQ(WrapText(U"aa aa\u00A0aa", db.glyphs, 1, 1, 2.0), U"aa\naa\u00A0aa");
    EXPECT_EQ(WrapText(U"WWWWWWWW", db.glyphs, 1, 1, 1.0), U"WWWWWWWW");
    EXPECT_EQ(WrapText(U"a b", db.glyphs, 1, 1, 0.0), U"a b");
    std::u32string many;
    for (int i = 0; i < 200000; ++i) many += U"ab ";
    const std::u32string wrapped = WrapText(many, db.glyphs, 1, 1, 1.0);
    EXPECT_EQ(wrapped.size(), many.size());
    EXPECT_EQ(wrapped[2], U'\n');
}

TEST(DxfAttributes, VisibleAttribsAfterAnInsertAreDrawnAndDefinitionsAreNot) {
    const std::string blocks = Section(
        "BLOCKS", Groups({{0, "BLOCK"}, {8, "0"}, {2, "TAG"}, {70, "2"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "TAG"}}) +
                      Groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}}) +
                      Groups({{0, "ATTDEF"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1"}, {1, "DEFAULT"},
                              {3, "Prompt"}, {2, "PART"}, {70, "0"}}) +
                      Groups({{0, "ENDBLK"}, {8, "0"}}));
    const std::string entities =
        Groups({{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "TAG"}, {10, "5"}, {20, "5"}, {30, "0"}}) +
        Groups({{0, "ATTRIB"}, {8, "0"}, {10, "5"}, {20, "7"}, {30, "0"}, {40, "2"}, {1, "REV-7"}, {2, "PART"},
                {70, "0"}, {73, "12"}}) +
        Groups({{0, "ATTRIB"}, {8, "0"}, {10, "5"}, {20, "9"}, {30, "0"}, {40, "2"}, {1, "HIDDEN"}, {2, "NOTE"},
                {70, "1"}}) +
        Groups({{0, "SEQEND"}, {8, "0"}});
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, "attrib.dxf", blocks + Section("ENTITIES", entities) + "  0\nEOF\n"));
    std::vector<const mmText*> texts;
    for (const auto& e : db.entities)
        if (auto* t = dynamic_cast<const mmText*>(e.get())) texts.push_back(t);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, U"REV-7");
    EXPECT_EQ(texts[0]->InsertionY(), 7);  // its field length (73) is no justification
    EXPECT_EQ(db.entities.size(), 2u);     // the insert and the attribute
    for (const auto& b : db.blocks)
        for (const auto& e : b.second->entities) EXPECT_EQ(dynamic_cast<const mmText*>(e.get()), nullptr);
    // In the image: ink above the insert's line, where the attribute stands.
    auto bmp = RenderDrawing(db, 400, 0, false);
    ASSERT_TRUE(bmp);
    const InkBox all = InkOf(*bmp);
    ASSERT_FALSE(all.Empty());
    EXPECT_GT(all.maxY - all.minY, 20);
    EXPECT_GT(all.maxX - all.minX, 100);
}

TEST(TextStyles, StyleGivesWidthFactorObliqueAndHeightToTextsWithoutTheirOwn) {
    const std::string tables = Section(
        "TABLES", Groups({{0, "TABLE"}, {2, "STYLE"}, {70, "1"}}) +
                      Groups({{0, "STYLE"}, {2, "Narrow"}, {70, "0"}, {40, "3"}, {41, "0.5"}, {50, "15"}, {3, "txt"}}) +
                      Groups({{0, "ENDTAB"}}));
    const std::string entities =
        Groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "0"}, {7, "NARROW"}, {1, "HH"}}) +
        Groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "10"}, {30, "0"}, {40, "2"}, {41, "2"}, {51, "0"},
                {7, "narrow"}, {1, "HH"}}) +
        Groups({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "20"}, {30, "0"}, {40, "2"}, {1, "HH"}});
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, "styles.dxf", tables + Section("ENTITIES", entities) + "  0\nEOF\n"));
    std::vector<const mmText*> t;
    for (const auto& e : db.entities)
        if (auto* x = dynamic_cast<const mmText*>(e.get())) t.push_back(x);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0]->widthFactor, 0.5);
    EXPECT_EQ(t[0]->oblique, 15);
    EXPECT_EQ(t[0]->height, 3);
    EXPECT_EQ(t[1]->widthFactor, 2);  // its own values win
    EXPECT_EQ(t[1]->oblique, 0);
    EXPECT_EQ(t[1]->height, 2);
    EXPECT_EQ(t[2]->widthFactor, 1);  // STANDARD is not in the table
}

TEST(SpecialCodes, UnderAndOverliningDrawLinesAlongTheText) {
    DrawingDatabase a, b;
    ASSERT_TRUE(Read(a, "plain.dxf", Dxf("", TextEntity("HHHH"))));
    ASSERT_TRUE(Read(b, "lined.dxf", Dxf("", TextEntity("%%uHH%%u%%oHH"))));
    const mmText* plain = FirstText(a);
    const mmText* lined = FirstText(b);
    ASSERT_TRUE(plain && lined);
    EXPECT_NEAR(lined->width, plain->width, 1e-9);  // the switches take no room
    // The underline reaches below the base line, the overline above the capitals.
    EXPECT_LT(lined->extents.minY, plain->extents.minY - 1.0);
    EXPECT_GT(lined->extents.maxY, plain->extents.maxY + 1.0);
    auto pi = RenderDrawing(a, 400, 0, false), li = RenderDrawing(b, 400, 0, false);
    ASSERT_TRUE(pi && li);
    // A row of ink under the first half and one over the second half.
    const InkBox all = InkOf(*li);
    ASSERT_FALSE(all.Empty());
    const int midX = (all.minX + all.maxX) / 2;
    const InkBox bottom = InkIn(*li, all.minX, all.maxY - 1, all.maxX + 1, all.maxY + 1);
    const InkBox top = InkIn(*li, all.minX, all.minY, all.maxX + 1, all.minY + 2);
    ASSERT_FALSE(bottom.Empty());
    ASSERT_FALSE(top.Empty());
    EXPECT_LT(bottom.maxX, midX + 5);
    EXPECT_GT(bottom.maxX - bottom.minX, (all.maxX - all.minX) / 3);
    EXPECT_GT(top.minX, midX - 5);
    EXPECT_GT(top.maxX - top.minX, (all.maxX - all.minX) / 3);
}
