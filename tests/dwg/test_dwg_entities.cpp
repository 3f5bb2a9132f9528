/*
 * Checks the decoders of DWG entity fields against short records written bit by bit. Each test
 * writes the fields into a DwgBitWriter in the order the decoder reads them, opens a DwgBitStream
 * of the same release over the bytes, decodes one data struct and compares its members. The fields
 * carry no tags, so one read too many or too few shifts all that follow; several tests end with a
 * marker byte that must come back intact. Counts too large for the remaining bytes must make the
 * decoder fail with its lists still empty.
 */
#include "dwg/DwgEntities.h"
#include "tests/dwg/DwgBitWriter.h"

#include <gtest/gtest.h>

namespace {

// Write every field before calling this: the size is taken here, and the byte vector may move when
// it grows. The release comes from the writer, so both sides use the same layout.
DwgBitStream StreamOver(const DwgBitWriter& w) {
    return DwgBitStream(w.bytes.data(), uint32_t(w.bytes.size()), w.release);
}

// DD with code 0: the default unchanged.
void DDDefault(DwgBitWriter& w) { w.BB(0); }

}  // namespace

TEST(DwgEntities, R2000TextWithAllDataFlagsReadsOnlyTheRequiredFields) {
    DwgBitWriter w(kDwgR2000);
    // A set bit marks a field as absent, so 0xFF leaves just the insertion, extrusion, thickness,
    // height and text.
    w.RC(0xFF);
    w.RD(3.0);
    w.RD(4.0);         // insertion
    w.BE(0, 0, 1);     // extrusion
    w.BT(0);           // thickness
    w.RD(2.5);         // height
    w.T("Hi");
    w.RC(0x5A);        // a marker after the record
    auto s = StreamOver(w);
    DwgTextData t;
    ASSERT_TRUE(DecodeTextFields(s, t));
    EXPECT_EQ(t.insertion.x, 3.0);
    EXPECT_EQ(t.insertion.y, 4.0);
    EXPECT_EQ(t.height, 2.5);
    EXPECT_EQ(t.text, "Hi");
    EXPECT_EQ(t.rotation, 0);
    EXPECT_EQ(t.oblique, 0);
    // An absent width factor is reported as 0, not 1, so users of the struct must tell "not given"
    // from a real factor.
    EXPECT_EQ(t.widthFactor, 0);
    EXPECT_EQ(t.horizontalAlign, 0);
    EXPECT_EQ(t.verticalAlign, 0);
    EXPECT_EQ(s.ReadRC(), 0x5A);
}

TEST(DwgEntities, R2000TextAlignmentDefaultsToInsertion) {
    DwgBitWriter w(kDwgR2000);
    // 0xFD has bit 1 clear, and that bit stands for the alignment point. Its two DDs of code 0
    // repeat the insertion, giving (7, -1.5).
    w.RC(0xFD);  // everything absent except the alignment point
    w.RD(7.0);
    w.RD(-1.5);
    DDDefault(w);
    DDDefault(w);
    w.BE(0, 0, 1);
    w.BT(0);
    w.RD(1.0);
    w.T("A");
    auto s = StreamOver(w);
    DwgTextData t;
    ASSERT_TRUE(DecodeTextFields(s, t));
    EXPECT_EQ(t.alignment.x, 7.0);
    EXPECT_EQ(t.alignment.y, -1.5);
    EXPECT_EQ(t.text, "A");
}

// The two-bit flag decides how many scales are stored. Flag 3 stores none and means 1, 1, 1; flag
// 2 stores one value for all three axes; flag 1 fixes x at 1 and stores y and z as DDs defaulting
// to 1; flag 0 stores x in full, with y and z defaulting to x, so a lone 4 gives 4, 4, 4.
TEST(DwgEntities, InsertScaleFlags) {
    struct Case {
        unsigned flag;
        double x, y, z;
    } cases[] = {{2, 2.5, 2.5, 2.5}, {3, 1, 1, 1}, {1, 1, 1, 1}, {0, 4, 4, 4}};
    for (const Case& c : cases) {
        DwgBitWriter w(kDwgR2000);
        w.ThreeBD(1, 2, 0);
        w.BB(c.flag);
        if (c.flag == 2) w.RD(2.5);
        if (c.flag == 1) {
            DDDefault(w);
            DDDefault(w);
        }
        if (c.flag == 0) {
            w.RD(4);
            DDDefault(w);
            DDDefault(w);
        }
        w.BD(0.5);  // rotation
        w.ThreeBD(0, 0, 1);
        w.B(0);
        w.RC(0x77);
        auto s = StreamOver(w);
        DwgInsertData d;
        ASSERT_TRUE(DecodeInsertFields(s, d, false));
        EXPECT_EQ(d.scale.x, c.x) << c.flag;
        EXPECT_EQ(d.scale.y, c.y) << c.flag;
        EXPECT_EQ(d.scale.z, c.z) << c.flag;
        EXPECT_EQ(d.rotation, 0.5) << c.flag;
        EXPECT_EQ(s.ReadRC(), 0x77) << c.flag;
    }
}

// A start width of -0.5 means 0.5 for both ends. A decoder that still read an end width would take
// 0.25 for it and 0 for the bulge.
TEST(DwgEntities, VertexNegativeStartWidthIsBothWidths) {
    DwgBitWriter w(kDwgR2000);
    w.RC(0);
    w.ThreeBD(1, 2, 3);
    w.BD(-0.5);
    w.BD(0.25);  // the bulge comes next, no end width
    w.BD(0);
    auto s = StreamOver(w);
    DwgVertexData v;
    ASSERT_TRUE(DecodeVertex2DFields(s, v));
    EXPECT_EQ(v.startWidth, 0.5);
    EXPECT_EQ(v.endWidth, 0.5);
    EXPECT_EQ(v.bulge, 0.25);
}

TEST(DwgEntities, R2000LineWithZFlagReadsNoZ) {
    DwgBitWriter w(kDwgR2000);
    // The set bit says both z values are zero and not stored. The ordinates then come in pairs,
    // start x with end x, start y with end y, each end a DD against its start.
    w.B(1);
    w.RD(1);
    w.BB(3);
    w.RD(10);  // end x, full RD
    w.RD(2);
    DDDefault(w);  // end y = start y
    w.BT(0);
    w.BE(0, 0, -1);
    w.RC(0x33);
    auto s = StreamOver(w);
    DwgLineData d;
    ASSERT_TRUE(DecodeLineFields(s, d));
    EXPECT_EQ(d.start.x, 1);
    EXPECT_EQ(d.end.x, 10);
    EXPECT_EQ(d.start.y, 2);
    EXPECT_EQ(d.end.y, 2);
    EXPECT_EQ(d.start.z, 0);
    EXPECT_EQ(d.end.z, 0);
    EXPECT_EQ(d.extrusion.z, -1);
    EXPECT_EQ(s.ReadRC(), 0x33);
}

// R13 has neither the z flag nor DDs: both points are stored whole, z included.
TEST(DwgEntities, R13LineReadsThreeBD) {
    DwgBitWriter w(kDwgR13);
    w.ThreeBD(1, 2, 3);
    w.ThreeBD(4, 5, 6);
    w.BT(0);
    w.BE(0, 0, 1);
    auto s = StreamOver(w);
    DwgLineData d;
    ASSERT_TRUE(DecodeLineFields(s, d));
    EXPECT_EQ(d.start.z, 3);
    EXPECT_EQ(d.end.x, 4);
    EXPECT_EQ(d.extrusion.z, 1);
}

TEST(DwgEntities, LwPolylineFlagsZeroReadsOnlyPoints) {
    DwgBitWriter w(kDwgR2000);
    w.BS(0);
    w.BL(3);
    // The first point is stored in full, and each later ordinate is a DD against the point before.
    // The third point thus repeats x = 5 and stores only y = 6.
    w.RD(0);
    w.RD(0);
    w.BB(3);  // DD full: x = 5
    w.RD(5);
    DDDefault(w);  // y = 0
    DDDefault(w);  // x = 5
    w.BB(3);
    w.RD(6);
    w.RC(0x44);
    auto s = StreamOver(w);
    DwgLwPolylineData d;
    ASSERT_TRUE(DecodeLwPolylineFields(s, d));
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_EQ(d.points[1].x, 5);
    EXPECT_EQ(d.points[1].y, 0);
    EXPECT_EQ(d.points[2].x, 5);
    EXPECT_EQ(d.points[2].y, 6);
    EXPECT_TRUE(d.bulges.empty());
    EXPECT_TRUE(d.widths.empty());
    EXPECT_EQ(s.ReadRC(), 0x44);
}

TEST(DwgEntities, CountsThatCannotFitAllocateNothing) {
    {
        DwgBitWriter w(kDwgR2000);
        w.BS(0);
        // Over two thousand million points are announced, but the data holds one.
        w.BL(0x7FFFFFFF);
        w.RD(0);
        w.RD(0);
        auto s = StreamOver(w);
        DwgLwPolylineData d;
        EXPECT_FALSE(DecodeLwPolylineFields(s, d));
        EXPECT_TRUE(d.points.empty());
        EXPECT_EQ(d.pointCount, 0u);
    }
    {
        DwgBitWriter w(kDwgR2000);
        w.BS(1);
        w.BS(3);
        w.B(0);
        w.B(0);
        w.B(0);
        w.BD(0);
        w.BD(0);
        w.BL(1000000);  // knots
        w.BL(4);
        w.B(0);
        auto s = StreamOver(w);
        DwgSplineData d;
        EXPECT_FALSE(DecodeSplineFields(s, d));
        EXPECT_TRUE(d.knots.empty());
        EXPECT_TRUE(d.controlPoints.empty());
    }
    {
        DwgBitWriter w(kDwgR2000);
        w.BD(0);
        w.ThreeBD(0, 0, 1);
        w.T("SOLID");
        w.B(1);
        w.B(0);
        // No path data follows the count.
        w.BL(500000);  // paths
        auto s = StreamOver(w);
        DwgHatchData d;
        EXPECT_FALSE(DecodeHatchFields(s, d));
        EXPECT_TRUE(d.paths.empty());
    }
}

namespace {

// From R2004 on the gradient fields come before the elevation. The colour count is independent of
// the leading zeros, so the one colour must be read even though they say there is no gradient.
void HatchHeader(DwgBitWriter& w, unsigned paths) {
    if (w.release >= kDwgR2004) {
        w.BL(0);
        w.BL(0);
        w.BD(0);
        w.BD(0);
        w.BL(0);
        w.BD(0);
        w.BL(1);  // one gradient colour
        w.BD(0.5);
        w.BS(3);
        w.BL(0xFF0000);
        w.RC(1);
        w.T("LINEAR");
    }
    w.BD(0);
    w.ThreeBD(0, 0, 1);
    w.T("SOLID");
    w.B(1);
    w.B(0);
    w.BL(paths);
}

// The single seed at (0.5, 0.5) shows whether the decoder was still in step after the paths.
void HatchTail(DwgBitWriter& w) {
    w.BS(0);
    w.BS(1);
    w.BL(1);
    w.RD(0.5);
    w.RD(0.5);
}

}  // namespace

TEST(DwgEntities, HatchUnknownEdgeTypeConsumesOnlyItsTypeByte) {
    for (int32_t release : {kDwgR2000, kDwgR2004}) {
        DwgBitWriter w(release);
        HatchHeader(w, 1);
        w.BL(1);  // edge path
        w.BL(2);
        // Nothing is stored for type 5, so the next byte is already the type of the second edge,
        // the line from (0, 0) to (3, 4).
        w.RC(5);  // unknown type
        w.RC(1);  // line
        w.RD(0);
        w.RD(0);
        w.RD(3);
        w.RD(4);
        w.BL(0);
        HatchTail(w);
        auto s = StreamOver(w);
        DwgHatchData d;
        ASSERT_TRUE(DecodeHatchFields(s, d)) << release;
        ASSERT_EQ(d.paths.size(), 1u);
        ASSERT_EQ(d.paths[0].edges.size(), 2u);
        EXPECT_EQ(d.paths[0].edges[0].type, 5);
        EXPECT_EQ(d.paths[0].edges[1].type, 1);
        EXPECT_EQ(d.paths[0].edges[1].b.y, 4);
        ASSERT_EQ(d.seeds.size(), 1u);
        EXPECT_EQ(d.seeds[0].x, 0.5);
        if (release >= kDwgR2004) {
            ASSERT_EQ(d.gradientColors.size(), 1u);
            EXPECT_EQ(d.gradientColors[0].value, 0xFF0000u);
            EXPECT_EQ(d.gradientName, "LINEAR");
        }
    }
}

TEST(DwgEntities, HatchPolylinePathWithBulges) {
    DwgBitWriter w(kDwgR2000);
    HatchHeader(w, 1);
    // Bit 2 selects the polyline form. The next two bits say that bulges are present and that the
    // path is closed, so each vertex is x, y and bulge.
    w.BL(2 | 1);
    w.B(1);
    w.B(1);
    w.BL(2);
    w.RD(0);
    w.RD(0);
    w.BD(1);
    w.RD(2);
    w.RD(0);
    w.BD(0);
    w.BL(0);
    HatchTail(w);
    auto s = StreamOver(w);
    DwgHatchData d;
    ASSERT_TRUE(DecodeHatchFields(s, d));
    ASSERT_EQ(d.paths[0].vertices.size(), 2u);
    EXPECT_EQ(d.paths[0].vertices[0].bulge, 1);
    EXPECT_EQ(d.paths[0].vertices[1].x, 2);
    EXPECT_TRUE(d.paths[0].closed);
}
