// GDI faces of text styles under Wine against the faces the Linux build
// finds through fontconfig: the same family, weight and metrics for Arial,
// Arial bold and italic, Times New Roman (bold) and Courier New. The numbers
// are those FreeType gives on Linux for the Liberation faces these names get
// there (advance and black box of "A", contours and segments of "g").
#include "platform/GlyphSource.h"

#include <gtest/gtest.h>

#include <string>

TEST(GdiFaces, StyleFacesMatchTheLinuxFaces) {
    struct Case {
        const char* family;
        bool bold, italic;
        double advance, boxWidth, boxHeight;
        size_t gContours, gSegments;
    } cases[] = {
        {"Arial", false, false, 1366, 1358, 1409, 2, 33},
        {"Arial", true, false, 1479, 1374, 1409, 2, 30},
        {"Arial", false, true, 1366, 1357, 1409, 2, 38},
        {"Times New Roman", false, false, 1479, 1444, 1352, 3, 45},
        {"Times New Roman", true, false, 1479, 1444, 1352, 3, 41},
        {"Courier New", false, false, 1229, 1228, 1349, 2, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        FaceRequest r;
        r.family = c.family;
        r.bold = c.bold;
        r.italic = c.italic;
        auto face = GlyphSource::OpenFace(r);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->UnitsPerEm(), 2048.0);
        GlyphOutline a, g;
        ASSERT_TRUE(face->Glyph('A', a));
        ASSERT_TRUE(face->Glyph('g', g));
        EXPECT_EQ(a.advance, c.advance);
        EXPECT_NEAR(a.boxWidth, c.boxWidth, 1.0);
        EXPECT_NEAR(a.boxHeight, c.boxHeight, 1.0);
        size_t segments = 0;
        for (const GlyphContour& k : g.contours) segments += k.segments.size();
        EXPECT_EQ(g.contours.size(), c.gContours);
        EXPECT_EQ(segments, c.gSegments);
    }
    // A family no installed face has is not taken for another.
    FaceRequest none;
    none.family = "NoSuchFamilyAnywhere";
    EXPECT_EQ(GlyphSource::OpenFace(none), nullptr);
}
