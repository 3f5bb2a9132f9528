// Texts in the faces their styles name: TrueType faces by file name and
// family (serif, bold), SHX styles as single strokes, big fonts through the
// CJK fallback, the user's font map, and font names that are paths.
#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "entities/DrawPass.h"
#include "entities/ReaderText.h"
#include "entities/mmMText.h"
#include "entities/mmText.h"
#include "platform/GlyphSource.h"
#include "render/FaceChoice.h"
#include "render/FontMap.h"
#include "render/RecordingCanvas.h"
#include "render/StrokeFont.h"
#include "tests/dxf/DxfTestUtil.h"
#include "tests/text/TextInk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace dxftest;
using namespace textink;

namespace {

// What one STYLE record is built from. An empty family means that no extended data is written, and
// then the flags are left out too.
struct Style {
    std::string name, file, bigFont, family;
    long flags = 0;
};

// Builds the TABLES section with one STYLE table, whose group 70 gives the number of styles. The
// records keep the order of the vector.
std::string StyleTable(const std::vector<Style>& styles) {
    std::string body = Groups({{0, "TABLE"}, {2, "STYLE"}, {70, std::to_string(styles.size())}});
    for (const Style& s : styles) {
        // Height 0 leaves the size to each text, while width factor 1 and oblique angle 0 keep the
        // style from changing the widths that the tests compare.
        body += Groups({{0, "STYLE"}, {2, s.name}, {70, "0"}, {40, "0"}, {41, "1"}, {50, "0"}, {3, s.file},
                        {4, s.bigFont}});
        // The family and its bold and italic flags travel as ACAD extended data after the record's
        // own groups. Styles without a family test the choice by file name alone.
        if (!s.family.empty())
            body += Groups({{1001, "ACAD"}, {1000, s.family}, {1071, std::to_string(s.flags)}});
    }
    return Section("TABLES", body + Groups({{0, "ENDTAB"}}));
}

// The text height is fixed at 10, and several expected sizes below rest on that. Tests with more
// than one text pass different y values to keep the lines apart.
std::string Text(const std::string& style, const std::string& text, double y = 0) {
    return Groups({{0, "TEXT"}, {8, "0"}, {7, style}, {10, "0"}, {20, std::to_string(y)}, {30, "0"}, {40, "10"},
                   {1, text}});
}

// The version decides how the text bytes are decoded: AC1024 is read as UTF-8, AC1015 by its code
// page, and none is given here. Pass utf8 when a text holds characters outside ASCII.
std::string Drawing(const std::vector<Style>& styles, const std::string& entities, bool utf8 = false) {
    const std::string header =
        Section("HEADER", Groups({{9, "$ACADVER"}, {1, utf8 ? "AC1024" : "AC1015"}}));
    return Dxf(header + StyleTable(styles) + Section("ENTITIES", entities));
}

// The font map is put in place before the reset and the read, so that it is there when the styles
// of the new drawing get their faces. Resetting first also lets a test read a second drawing into
// the same database. Leaving the map out sets an empty one, which drops the map of an earlier
// call.
bool Read(DrawingDatabase& db, const std::string& bytes, const FontMap& map = FontMap()) {
    db.fonts.map = map;
    db.ResetDrawing(false, false);
    return ReadDxfFile(db, WriteFile("faces.dxf", bytes).wstring());
}

// Collects the TEXT entities in the order of db.entities, which lets the tests match texts[0],
// texts[1] and so on to the order of their Text() calls. The pointers are borrowed from the
// database and must not be used after it is read again or destroyed.
std::vector<const mmText*> Texts(const DrawingDatabase& db) {
    std::vector<const mmText*> out;
    for (const auto& e : db.entities)
        if (auto* t = dynamic_cast<const mmText*>(e.get())) out.push_back(t);
    return out;
}

// What one text emits.
RecordingCanvas Record(const DrawingDatabase& db, const mmText& text) {
    RecordingCanvas rc;
    DrawPass pass(db.blocks, db.glyphs);
    // The pass is constructed with the main glyphs only. The other faces are handed over here, and
    // texts whose face is not 0 need them.
    pass.faces = &db.faces;
    // The text comes in as const, so a copy is drawn and whatever Draw changes stays out of the
    // database.
    mmText copy = text;
    copy.Draw(rc, pass, 20.0f, 0, 0);
    return rc;
}

// Describes a face in words, such as "single-stroke rowmans", so that tests can check which font
// was taken and not just its number. Face 0 is the main face, which is why db.glyphs is passed
// along.
std::string FaceOf(const DrawingDatabase& db, const mmText& t) { return db.faces.Describe(t.face, db.glyphs); }

}  // namespace

// Checks the choice made from names alone. When extended data names a family, it wins over a
// TrueType file: arial.ttf with family Arial gives the family and an empty file. An SHX file wins
// over the family instead: romant.shx with family Arial still gives the strokes of rowmant.
TEST(FaceChoice, StyleFontNamesChooseTheirFaces) {
    struct Case {
        // The braces hold the font file, the big font, the family, then bold and italic.
        TextStyleFont font;
        // With both false, a TrueType face is expected, described by the family, file, bold and
        // italic fields below.
        bool main, stroke;
        std::string strokeFace, family, file;
        bool bold, italic;
    } cases[] = {
        {{"", "", "", false, false}, true, false, "", "", "", false, false},
        {{"txt", "", "", false, false}, false, true, "rowmans", "", "", false, false},
        {{"TXT.SHX", "gbcbig.shx", "", false, false}, false, true, "rowmans", "", "", false, false},
        {{"romand.shx", "", "", false, false}, false, true, "rowmand", "", "", false, false},
        {{"romant.shx", "", "", false, false}, false, true, "rowmant", "", "", false, false},
        {{"isocp.shx", "", "", false, false}, false, true, "rowmans", "", "", false, false},
        {{"gothicg.shx", "", "", false, false}, false, true, "gothicger", "", "", false, false},
        {{"normallatin1", "", "", false, false}, false, true, "rowmans", "", "", false, false},
        {{"arial.ttf", "", "", false, false}, false, false, "", "Arial", "arial.ttf", false, false},
        {{"arialbd.ttf", "", "", false, false}, false, false, "", "Arial", "arialbd.ttf", true, false},
        {{"timesi.ttf", "", "", false, false}, false, false, "", "Times New Roman", "timesi.ttf", false, true},
        {{"C:\\Windows\\Fonts\\cour.ttf", "", "", false, false}, false, false, "", "Courier New", "cour.ttf", false, false},
        {{"../../evil.ttf", "", "", false, false}, false, false, "", "evil", "evil.ttf", false, false},
        // The extended data's family and flags, from R2007 on.
        {{"", "", "Times New Roman", true, false}, false, false, "", "Times New Roman", "", true, false},
        {{"arial.ttf", "", "Arial", true, true}, false, false, "", "Arial", "", true, true},
        // An SHX name kept as the family, with no file (as QCAD writes them).
        {{"", "", "txt", false, false}, false, true, "rowmans", "", "", false, false},
        {{"", "", "romand.shx", false, false}, false, true, "rowmand", "", "", false, false},
        {{"txt", "", "txt", false, false}, false, true, "rowmans", "", "", false, false},
        {{"romant.shx", "", "Arial", false, false}, false, true, "rowmant", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.file + "/" + c.font.family);
        // An empty map leaves only the built-in rules at work; the map's influence is tested
        // separately below.
        const FaceChoice f = ChooseFace(c.font, FontMap());
        EXPECT_EQ(f.main, c.main);
        EXPECT_EQ(f.stroke, c.stroke);
        // The table makes no promise about strokeFace when a case does not end in strokes, so it
        // is compared only for those that do.
        if (c.stroke) {
            EXPECT_EQ(f.strokeFace, c.strokeFace);
        }
        EXPECT_EQ(f.trueType.family, c.family);
        EXPECT_EQ(f.trueType.file, c.file);
        EXPECT_TRUE(f.trueType.path.empty());  // a drawing's name is never a path to open
        EXPECT_EQ(f.trueType.bold, c.bold);
        EXPECT_EQ(f.trueType.italic, c.italic);
    }
}

TEST(FontMap, ReadsItsLinesAndMatchesNamesWithoutCaseOrExtension) {
    FontMap map;
    std::vector<std::string> errors;
    map.Parse("# comment\n\nromans=times.ttf\r\nTXT.SHX = rowmand\nbroken line\n=x\nArial=DejaVu Serif\n", &errors);
    EXPECT_EQ(map.Size(), 3u);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "line 5: broken line");
    // Find returns a pointer that is null when the name has no entry, so it is asserted before it
    // is followed.
    ASSERT_NE(map.Find("ROMANS.SHX"), nullptr);
    EXPECT_EQ(*map.Find("ROMANS.SHX"), "times.ttf");
    ASSERT_NE(map.Find("txt.shx"), nullptr);
    EXPECT_EQ(*map.Find("txt.shx"), "rowmand");
    EXPECT_EQ(map.Find("simplex.shx"), nullptr);

    // An entry's value may be a TrueType file, a stroke face or a family, and the kind of face
    // follows the value: romans.shx stops being a stroke font once it is mapped to times.ttf.
    const FaceChoice serif = ChooseFace({"romans.shx", "", "", false, false}, map);
    EXPECT_FALSE(serif.stroke);
    EXPECT_EQ(serif.trueType.family, "Times New Roman");
    const FaceChoice duplex = ChooseFace({"txt", "", "", false, false}, map);
    EXPECT_TRUE(duplex.stroke);
    EXPECT_EQ(duplex.strokeFace, "rowmand");
    // Mapping a family replaces only its name; the bold flag of the style is kept.
    const FaceChoice family = ChooseFace({"", "", "Arial", true, false}, map);
    EXPECT_EQ(family.trueType.family, "DejaVu Serif");
    EXPECT_TRUE(family.trueType.bold);
    // Both kinds of slash end a directory, whatever the platform, because a drawing may come from
    // another system.
    EXPECT_EQ(FontFileName("..\\..\\x.ttf"), "x.ttf");
    EXPECT_EQ(FontFileName("/etc/passwd"), "passwd");
}

TEST(StrokeFont, CompiledInFacesReadWholeAndGiveOpenStrokes) {
    for (const char* name : {"rowmans", "rowmand", "rowmant", "timesi", "scripts", "greeks", "gothiceng"}) {
        auto face = StrokeGlyphSource::Open(name);
        ASSERT_NE(face, nullptr) << name;
        EXPECT_EQ(face->GlyphCount(), 96u) << name;
    }
    // An unknown name and a malformed glyph text both give null, not an empty face, so callers
    // have one failure to test for.
    EXPECT_EQ(StrokeGlyphSource::Open("nosuchface"), nullptr);
    EXPECT_EQ(StrokeGlyphSource::FromText("bad", "not a glyph line\n"), nullptr);

    GlyphCache cache;
    std::vector<std::unique_ptr<GlyphSource>> fallbacks;
    fallbacks.push_back(GlyphSource::Open());
    // The stroke face comes first and the main face stands behind it as fallback. The cache takes
    // ownership of the sources, and the local vector is not to be used afterwards.
    cache.Rebuild(StrokeGlyphSource::Open("rowmans"), std::move(fallbacks));
    ASSERT_TRUE(cache.FontFound());
    const GlyphRecord& a = cache.Record('A');
    EXPECT_TRUE(a.strokes);
    ASSERT_EQ(a.contours.size(), 3u);  // two legs and the bar
    for (const auto& stroke : a.contours) {
        ASSERT_EQ(stroke.size(), 2u);
        // A stroke whose ends meet would be a closed outline. The legs and the bar of 'A' must
        // each stay open.
        EXPECT_FALSE(stroke.front().x == stroke.back().x && stroke.front().y == stroke.back().y);
    }
    // Capitals as tall against the em as Arial's, standing on the base line.
    EXPECT_NEAR(a.boxHeight, 1000.0 * 1467.0 / 2048.0, 1.0);
    EXPECT_NEAR(a.inkMinY, 0.0, 1e-9);
    // A character the stroke face lacks comes filled from the main face.
    const GlyphRecord& degree = cache.Record(0xB0);
    // Whether a glyph is stroked or filled is kept in its own record, so one cache can hold both
    // kinds and one text can mix them.
    EXPECT_FALSE(degree.strokes);
    EXPECT_FALSE(degree.contours.empty());
}

TEST(TextFaces, SerifStyleDrawsTheSerifFaceNarrowerThanTheSans) {
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, Drawing({{"SANS", "arial.ttf", "", ""}, {"SERIF", "times.ttf", "", ""},
                                  {"SERIF2", "TIMES.TTF", "", ""}},
                                 Text("SANS", "Hamburgefonts") + Text("SERIF", "Hamburgefonts", 20) +
                                     Text("SERIF2", "Hamburgefonts", 40))));
    const auto texts = Texts(db);
    ASSERT_EQ(texts.size(), 3u);
    // arial.ttf is the main face (Liberation Sans, as the tests set it):
    // it is not opened twice.
    EXPECT_EQ(texts[0]->face, 0);
    // The serif face must be a separate one; face 0 here would mean that the text fell back to the
    // main face.
    EXPECT_NE(texts[1]->face, 0);
    // Two styles of one file share a face.
    EXPECT_EQ(texts[1]->face, texts[2]->face);
    // Three styles lead to one loaded face: the main face is not counted, and times.ttf and
    // TIMES.TTF are the same file apart from case.
    EXPECT_EQ(db.faces.Count(), 1u);
    EXPECT_NE(FaceOf(db, *texts[1]).find("Serif"), std::string::npos) << FaceOf(db, *texts[1]);
    EXPECT_EQ(FaceOf(db, *texts[0]).find("Serif"), std::string::npos) << FaceOf(db, *texts[0]);
    // Times New Roman's metrics: the same text narrower than in Arial's.
    EXPECT_LT(texts[1]->width, texts[0]->width * 0.95);
    // The lower bound catches a text with lost or zero advances, which would pass the "narrower"
    // check above.
    EXPECT_GT(texts[1]->width, texts[0]->width * 0.7);
    // Outlines of the serif face: its 'H' has more points than the sans 'H'.
    const GlyphRecord& sansH = db.FaceGlyphs(texts[0]->face).Record('H');
    const GlyphRecord& serifH = db.FaceGlyphs(texts[1]->face).Record('H');
    // Points are summed over the contours, so the comparison does not depend on how a glyph is
    // divided into them.
    size_t sansPoints = 0, serifPoints = 0;
    for (const auto& c : sansH.contours) sansPoints += c.size();
    for (const auto& c : serifH.contours) serifPoints += c.size();
    EXPECT_GT(serifPoints, sansPoints * 2);
}

TEST(TextFaces, BoldStyleDrawsHeavierInk) {
    // Each call reads and renders its own drawing, so nothing from an earlier style is carried
    // over. EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // lambda that returns a number. A missing bitmap counts as 0 pixels.
    auto ink = [](const std::vector<Style>& styles) {
        DrawingDatabase db;
        EXPECT_TRUE(Read(db, Drawing(styles, Text("S", "Heavy ink test"))));
        auto bmp = RenderDrawing(db, 600, 0, false);
        return bmp ? InkOf(*bmp).pixels : 0L;
    };
    const long regular = ink({{"S", "arial.ttf", "", ""}});
    const long bold = ink({{"S", "arialbd.ttf", "", ""}});
    // No file is named here; the boldness comes only from the flag in the extended data.
    const long boldByFlags = ink({{"S", "", "", "Arial", kStyleFlagBold}});
    // This floor gives the ratios below a meaning: with 0 regular pixels, a single bold pixel
    // would pass them.
    EXPECT_GT(regular, 1000);
    EXPECT_GT(bold, regular * 1.2);
    EXPECT_GT(boldByFlags, regular * 1.2);
}

TEST(TextFaces, ShxStyleDrawsThinStrokesAndNoFills) {
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, Drawing({{"SHX", "romans.shx", "", ""}}, Text("SHX", "ROMANS text"))));
    const auto texts = Texts(db);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0]->face, 0);
    EXPECT_EQ(FaceOf(db, *texts[0]), "single-stroke rowmans");
    const RecordingCanvas rc = Record(db, *texts[0]);
    // No fill at all may be recorded, since one filled glyph would mean that a character came from
    // an outline face.
    EXPECT_TRUE(rc.Of(RecordingCanvas::Op::Fill).empty());
    const auto strokes = rc.Of(RecordingCanvas::Op::Stroke);
    ASSERT_FALSE(strokes.empty());
    size_t polylines = 0;
    for (const auto* s : strokes) {
        // The strokes are drawn with the text's own line width.
        EXPECT_FLOAT_EQ(s->pen.width, float(texts[0]->lineWidth));
        polylines += s->Polylines();
    }
    // The text has ten letters, so more than 20 polylines means over two a letter on average. A
    // drawing that lost most of its strokes would fail.
    EXPECT_GT(polylines, 20u);
    // Cap height = text height: 'R' of a 10-unit text is 10 units tall.
    EXPECT_NEAR(db.FaceGlyphs(texts[0]->face).Record('R').boxHeight * 10.0 /
                    db.FaceGlyphs(texts[0]->face).Record('A').boxHeight,
                10.0, 0.01);
    // In the image: thin lines, so much less ink than the same text filled.
    auto strokesImage = RenderDrawing(db, 600, 0, false);
    // The same style name and text are read again with only the font file changed, so the
    // difference in ink comes from the font.
    DrawingDatabase filled;
    ASSERT_TRUE(Read(filled, Drawing({{"SHX", "arialbd.ttf", "", ""}}, Text("SHX", "ROMANS text"))));
    auto filledImage = RenderDrawing(filled, 600, 0, false);
    ASSERT_TRUE(strokesImage && filledImage);
    // A blank image would satisfy the comparison that follows, so some ink is required first.
    EXPECT_GT(InkOf(*strokesImage).pixels, 300);
    EXPECT_LT(InkOf(*strokesImage).pixels * 2, InkOf(*filledImage).pixels);
}

TEST(TextFaces, UnknownFamilyWithoutAFileIsTakenAsAStrokeFont) {
    DrawingDatabase db;
    // Both styles name a family and no file; they differ in whether that family is installed. The
    // test therefore needs Liberation Serif on the machine.
    ASSERT_TRUE(Read(db, Drawing({{"A", "", "", "NoSuchFamilyAnywhere"}, {"B", "", "", "Liberation Serif"}},
                                 Text("A", "Strokes") + Text("B", "Serif", 20))));
    const auto texts = Texts(db);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(FaceOf(db, *texts[0]), "single-stroke rowmans");
    EXPECT_NE(FaceOf(db, *texts[1]).find("Liberation Serif"), std::string::npos);
}

TEST(TextFaces, BigFontStyleDrawsItsChineseCharacters) {
    // The characters can come only from an installed font, so without one there is nothing to
    // judge and the test is skipped instead of failing.
    if (!GlyphSource::OpenFallback(0x4E2D, {})) GTEST_SKIP() << "no face with Chinese characters is installed";
    DrawingDatabase db;
    // The last argument makes this an AC1024 drawing, so the six bytes are read as UTF-8 and give
    // two characters.
    ASSERT_TRUE(Read(db, Drawing({{"CN", "txt", "gbcbig.shx", ""}}, Text("CN", "\xE4\xB8\xAD\xE6\x96\x87"), true)));
    const auto texts = Texts(db);
    ASSERT_EQ(texts.size(), 1u);
    const GlyphCache& glyphs = db.FaceGlyphs(texts[0]->face);
    for (char32_t c : texts[0]->text) {
        const GlyphRecord* r = glyphs.Find(c);
        ASSERT_NE(r, nullptr);
        // A record may exist and still be the box drawn for a missing character, so finding one is
        // not enough.
        EXPECT_FALSE(glyphs.IsMissingBox(r));
        EXPECT_FALSE(r->contours.empty());
    }
    // As an SHX big font draws them: each character as wide as the text
    // is high (its em at the cap height), not the wider em of a TrueType
    // text of that height.
    const double scale = 10.0 / glyphs.Record('A').boxHeight;
    // The two widths cannot be confused: in the stroke style a character is 10 wide give or take
    // 1, in the main face about 10 / 0.716 = 13.97 give or take 1.5. The ranges 9 to 11 and 12.47
    // to 15.47 do not meet.
    EXPECT_NEAR(glyphs.Record(0x4E2D).advance * scale, 10.0, 1.0);
    EXPECT_NEAR(db.glyphs.Record(0x4E2D).advance * 10.0 / db.glyphs.Record('A').boxHeight, 10.0 / 0.716, 1.5);
    auto bmp = RenderDrawing(db, 400, 0, false);
    ASSERT_TRUE(bmp);
    const auto cols = InkColumns(*bmp, 2);
    // Two separate columns of ink mean that the characters stand side by side and do not overlap.
    ASSERT_EQ(cols.size(), 2u);
    for (const InkBox& c : cols) EXPECT_GT(c.pixels, 100);
}

TEST(TextFaces, FontMapEntryTakesEffect) {
    FontMap map;
    // The same style without a map is drawn in strokes, as an earlier test shows, so the fills
    // found at the end come from this entry.
    map.Add("romans.shx", "times.ttf");
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, Drawing({{"SHX", "romans.shx", "", ""}}, Text("SHX", "Mapped")), map));
    const auto texts = Texts(db);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(FaceOf(db, *texts[0]).find("Serif"), std::string::npos) << FaceOf(db, *texts[0]);
    const RecordingCanvas rc = Record(db, *texts[0]);
    EXPECT_FALSE(rc.Of(RecordingCanvas::Op::Fill).empty());
}

TEST(TextFaces, FontPathsInADrawingAreNeverOpened) {
    // A real face under a name no installed font has, named by its path.
    const auto dir = TempDir() / "fonts-by-path";
    std::filesystem::create_directories(dir);
    const auto copy = dir / "PlotvaneUnlistedSerif.ttf";
    // The copy is a real font, so opening it by its path would succeed and give a face other than
    // 0. That is what makes the check for face 0 below telling. Overwriting lets the test run
    // again if an earlier run stopped before its cleanup. The copy throws when the Liberation font
    // is not at this place.
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", copy,
                               std::filesystem::copy_options::overwrite_existing);
    DrawingDatabase db;
    // The two names end differently: the first has a .ttf extension and falls back to the main
    // face, while the second has none, is cut to "passwd" and is taken as an SHX name.
    ASSERT_TRUE(Read(db, Drawing({{"P", copy.string(), "", ""}, {"Q", "../../../../etc/passwd", "", ""}},
                                 Text("P", "Path") + Text("Q", "Passwd", 20))));
    const auto texts = Texts(db);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->face, 0);  // not found by name: the main face
    EXPECT_EQ(FaceOf(db, *texts[1]), "single-stroke rowmans");  // "passwd" taken as an SHX name
    std::filesystem::remove_all(dir);
}

TEST(TextFaces, DamagedFontFallsBackToTheMainFaceWithANote) {
    const auto dir = TempDir() / "damaged-font";
    std::filesystem::create_directories(dir);
    const auto bad = dir / "damaged.ttf";
    {
        std::FILE* f = std::fopen(bad.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("\x00\x01\x00\x00 this is no font", f);
        std::fclose(f);
    }
    FontMap map;
    // The font map may name a file by its full path, unlike a drawing, and this is how the damaged
    // file is reached.
    map.Add("arial.ttf", bad.string());
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, Drawing({{"S", "arial.ttf", "", ""}}, Text("S", "Damaged")), map));
    const auto texts = Texts(db);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->face, 0);
    // Exactly one note is expected, and it must name the file, so that the user can tell which
    // font failed.
    ASSERT_EQ(db.faces.Notes().size(), 1u);
    EXPECT_NE(db.faces.Notes()[0].find("damaged.ttf"), std::string::npos);
    auto bmp = RenderDrawing(db, 400, 0, false);
    ASSERT_TRUE(bmp);
    // The fallback must really draw the text, not only report face 0.
    EXPECT_GT(InkOf(*bmp).pixels, 100);
    std::filesystem::remove_all(dir);
}

namespace {

// Attachment 7 is bottom left, and the height is 10 as in Text(). Backslash codes in the text are
// passed on untouched for the reader to interpret.
std::string MText(const std::string& style, const std::string& text) {
    return Groups({{0, "MTEXT"}, {8, "0"}, {7, style}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "10"}, {71, "7"},
                   {1, text}});
}

// Returns null when the drawing has no MTEXT, so callers assert the result first. The pointer is
// borrowed and ends with the drawing.
const mmMText* FirstMText(const DrawingDatabase& db) {
    for (const auto& e : db.entities)
        if (auto* t = dynamic_cast<const mmMText*>(e.get())) return t;
    return nullptr;
}

}  // namespace

TEST(TextFaces, MTextFontCodesSwitchFacesAndGroupsRestoreThem) {
    DrawingDatabase db;
    // The five letters pass through four changes: A in the style's face, B in bold serif, C in
    // romans inside the braces, D in bold serif again after the closing brace, and E in regular
    // Arial.
    ASSERT_TRUE(Read(db, Drawing({{"S", "arial.ttf", "", ""}},
                                 MText("S", "A\\fTimes New Roman|b1|i0|c0|p18;B{\\Fromans.shx;C}D\\fArial|b0|i0;E"))));
    const mmMText* t = FirstMText(db);
    ASSERT_NE(t, nullptr);
    // The characters with a face switch before each change.
    std::vector<uint16_t> faces;
    std::u32string letters;
    // Switches stand in the text as special code points among the letters. The walk starts with
    // the entity's own face, since no switch comes before the first letter when the style's face
    // applies.
    uint16_t current = t->face;
    for (char32_t c : t->text) {
        if (IsFaceSwitch(c)) {
            // The low bits of a switch hold the number of the face that applies from here on.
            current = uint16_t(c & kSwitchValueMask);
        } else if (!IsFormatSwitch(c)) {
            // Letters and faces grow together, so faces[i] is the face of letters[i]. Other format
            // switches are dropped from both.
            letters.push_back(c);
            faces.push_back(current);
        }
    }
    ASSERT_EQ(letters, U"ABCDE");
    const GlyphCache& own = db.FaceGlyphs(t->face);
    EXPECT_NE(db.faces.Describe(faces[1], db.glyphs).find("Liberation Serif Bold"), std::string::npos)
        << db.faces.Describe(faces[1], db.glyphs);
    EXPECT_EQ(db.faces.Describe(faces[2], db.glyphs), "single-stroke rowmans");
    EXPECT_EQ(faces[3], faces[1]);  // the brace gives the bold serif back
    EXPECT_EQ(faces[0], t->face);
    // The addresses are compared: asking the style's own cache for a face must lead to the same
    // cache object as asking the database.
    EXPECT_EQ(&own.Face(faces[4]), &db.FaceGlyphs(faces[4]));
    // Drawn: the stroke letter as strokes, the others filled.
    RecordingCanvas rc;
    DrawPass pass(db.blocks, db.glyphs);
    pass.faces = &db.faces;
    mmMText copy = *t;
    copy.Draw(rc, pass, 20.0f, 0, 0);
    EXPECT_FALSE(rc.Of(RecordingCanvas::Op::Fill).empty());
    size_t strokes = 0;
    for (const auto* s : rc.Of(RecordingCanvas::Op::Stroke)) strokes += s->Polylines();
    // 'C' of the simplex roman is one stroke; the outline pass strokes the
    // filled glyphs' contours too, so count more than those.
    size_t contours = 0;
    // Indexes 0, 1, 3 and 4 are the filled letters A, B, D and E. Index 2 is the stroke letter C,
    // which is added separately below, so the total must match exactly.
    for (size_t i : {0, 1, 3, 4}) contours += db.FaceGlyphs(faces[i]).Record(letters[i]).contours.size();
    EXPECT_EQ(strokes, contours + db.FaceGlyphs(faces[2]).Record('C').contours.size());
    // Without font codes the face is the style's.
    ASSERT_TRUE(Read(db, Drawing({{"S", "times.ttf", "", ""}}, MText("S", "Plain"))));
    // The second read replaced the drawing, so the entity is looked up again; t and own belong to
    // the earlier one.
    ASSERT_NE(FirstMText(db), nullptr);
    for (char32_t c : FirstMText(db)->text) EXPECT_FALSE(IsFaceSwitch(c));
}
