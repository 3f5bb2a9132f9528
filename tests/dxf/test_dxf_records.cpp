/*
 * Each test writes a small DXF file out of group code and value pairs, opens it with DxfReader and
 * has ReadEntityRecord return the entities one after another in file order. One DxfEntityRecord is
 * handed to every call within a test, so a value left over from the record before shows up as a
 * wrong default in the next. Several files end with a short, well-formed entity whose fields are
 * checked last: it comes out right only if the record before it took exactly its own groups. The
 * declared counts are often wrong on purpose, too large, too small or negative, and the checks
 * then cover both what is stored and how much memory was reserved.
 */
#include "dxf/DxfEntityRecords.h"
#include "dxf/DxfTables.h"
#include "tests/dxf/DxfTestUtil.h"

#include <gtest/gtest.h>

using namespace dxftest;

namespace {
// A reader standing at the start of an ENTITIES section holding `body`.
std::unique_ptr<DxfReader> Entities(const std::string& name, const std::string& body) {
    auto p = WriteFile(name, Dxf(Section("ENTITIES", body)));
    auto r = DxfReader::Open(p.wstring());
    // NextSection moves the reader into the section, where ReadEntityRecord expects to start. A
    // file that does not open and one whose first section is something else both give null, so the
    // tests' ASSERT_TRUE(r) covers either.
    if (r && NextSection(*r) != DxfSection::Entities) r.reset();
    return r;
}

// The count written to group 90 and the number of vertices that follow are separate arguments, so
// a test can make them disagree. Vertex i lies at (i, 10 * i), which lets a check tell x from y
// and one vertex from the next; flags go to group 70, where 1 means closed.
std::string Polyline(int declared, int present, int flags = 0) {
    std::string s = Groups({{0, "LWPOLYLINE"}, {8, "L"}, {90, std::to_string(declared)}, {70, std::to_string(flags)}});
    // A width (group 40) follows the coordinates of each vertex, so the groups 10 and 20 do not
    // stand back to back.
    for (int i = 0; i < present; ++i)
        s += Groups({{10, std::to_string(i)}, {20, std::to_string(10 * i)}, {40, "0.5"}});
    return s;
}
}  // namespace

// The second LINE gives only its layer and the paper space flag (group 67). Its colour and points
// must therefore come out as defaults and not as the first line's values.
TEST(DxfRecords, LineHeaderAndPoints) {
    auto r = Entities("line.dxf", Groups({{0, "LINE"}, {5, "1F"}, {8, "Walls"}, {62, "1"}, {370, "50"},
                                          {10, "1.5"}, {20, "2.5"}, {30, "9"}, {11, "3"}, {21, "4"},
                                          {0, "LINE"}, {8, "0"}, {67, "1"}}));
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Line);
    EXPECT_EQ(rec.header.layer, "Walls");
    EXPECT_EQ(rec.header.colorIndex, 1);
    EXPECT_FALSE(rec.header.paperSpace);
    EXPECT_DOUBLE_EQ(rec.line.start.x, 1.5);
    EXPECT_DOUBLE_EQ(rec.line.start.y, 2.5);
    EXPECT_DOUBLE_EQ(rec.line.end.x, 3);
    EXPECT_DOUBLE_EQ(rec.line.end.y, 4);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    // 256 is the DXF colour index for "by layer", the value for a record without group 62; the
    // line before had set it to 1.
    EXPECT_EQ(rec.header.colorIndex, 256);  // reset for every record
    EXPECT_TRUE(rec.header.paperSpace);
    EXPECT_EQ(rec.line.start.x, 0.0);
    // The reader learns that a record is over by meeting what follows it, so the section's end
    // already shows here, one call before ReadEntityRecord returns false.
    EXPECT_EQ(r->sectionKind, DxfSection::None);  // the last record before ENDSEC
    EXPECT_FALSE(ReadEntityRecord(*r, rec));
}

// 65537 is 0x10001, whose low sixteen bits are 1. The second point shows that those bits are taken
// as signed, so -3 stays -3.
TEST(DxfRecords, ColourIndexKeepsSixteenBits) {
    auto r = Entities("color.dxf", Groups({{0, "POINT"}, {62, "65537"}, {10, "1"}, {0, "POINT"}, {62, "-3"}}));
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.colorIndex, 1);
    EXPECT_DOUBLE_EQ(rec.point.position.x, 1);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.colorIndex, -3);
}

// One call gathers the POLYLINE and all its VERTEX records. A vertex starts from the coordinates
// of the one before: the second gives only x 3 and keeps y 2, the third gives only y 7 and keeps x
// 3, which makes (1, 2), (3, 2) and (3, 7).
TEST(DxfRecords, PolylineWithVerticesAndSeqend) {
    std::string body = Groups({{0, "POLYLINE"}, {8, "P"}, {66, "1"}, {10, "0"}, {20, "0"}, {70, "1"}});
    body += Groups({{0, "VERTEX"}, {8, "P"}, {10, "1"}, {20, "2"}, {42, "0.5"}});
    body += Groups({{0, "VERTEX"}, {8, "P"}, {10, "3"}});  // keeps the previous y
    // This vertex has a layer and a colour of its own, to show that neither replaces those of the
    // polyline.
    body += Groups({{0, "VERTEX"}, {8, "Other"}, {62, "5"}, {20, "7"}});
    // SEQEND carries a group 8 of its own, which has to be skipped along with it before the CIRCLE
    // can be read.
    body += Groups({{0, "SEQEND"}, {8, "P"}, {0, "CIRCLE"}, {10, "5"}, {40, "2"}});
    auto r = Entities("polyline.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Polyline);
    EXPECT_EQ(rec.header.layer, "P");
    EXPECT_EQ(rec.header.colorIndex, 256);  // vertex groups do not reach the header
    EXPECT_TRUE(rec.polyline.Closed());
    ASSERT_EQ(rec.polyline.VertexCount(), 3);
    EXPECT_DOUBLE_EQ(rec.polyline.vertices[0].x, 1);
    EXPECT_DOUBLE_EQ(rec.polyline.vertices[0].bulge, 0.5);
    EXPECT_DOUBLE_EQ(rec.polyline.vertices[1].x, 3);
    EXPECT_DOUBLE_EQ(rec.polyline.vertices[1].y, 2);
    EXPECT_DOUBLE_EQ(rec.polyline.vertices[2].x, 3);
    EXPECT_DOUBLE_EQ(rec.polyline.vertices[2].y, 7);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));  // SEQEND passed over
    EXPECT_EQ(rec.header.kind, DxfKind::Circle);
    EXPECT_DOUBLE_EQ(rec.circle.radius, 2);
}

// The number stored is the smaller of the declared and the present count, and a negative
// declaration counts as zero: 4 declared with 3 present gives 3, 2 with 3 gives 2, -5 with 3 gives
// none. The POINT behind each polyline shows that surplus vertices are still read past and do not
// spill into the next record.
TEST(DxfRecords, LwPolylineKeepsAtMostTheDeclaredVertices) {
    const struct {
        int declared, present, expected;
    } cases[] = {{4, 3, 3}, {2, 3, 2}, {0, 3, 0}, {-5, 3, 0}, {2000000000, 2, 2}, {3, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        auto r = Entities("lw.dxf", Polyline(c.declared, c.present, 1) + Groups({{0, "POINT"}, {10, "42"}}));
        ASSERT_TRUE(r);
        DxfEntityRecord rec;
        ASSERT_TRUE(ReadEntityRecord(*r, rec));
        EXPECT_EQ(rec.polyline.VertexCount(), c.expected);
        EXPECT_LE(rec.polyline.vertices.capacity(), 64u);  // nothing reserved for a count the file cannot hold
        // Index 1 exists only when two or more vertices were kept. It is (1, 10) by the pattern in
        // Polyline.
        if (c.expected >= 2) {
            EXPECT_DOUBLE_EQ(rec.polyline.vertices[1].x, 1);
            EXPECT_DOUBLE_EQ(rec.polyline.vertices[1].y, 10);
        }
        // The flag is expected even when no vertex is kept, since it comes from group 70 and does
        // not depend on the points.
        EXPECT_TRUE(rec.polyline.Closed());
        ASSERT_TRUE(ReadEntityRecord(*r, rec));
        EXPECT_EQ(rec.header.kind, DxfKind::Point);
        EXPECT_DOUBLE_EQ(rec.point.position.x, 42);
    }
}

// Knots and control points are stored as flat float arrays, the points as x, y, z in turn. Four
// points make 12 floats, and the last one, (3, 9, 0), begins at index 9. A cubic with 4 control
// points needs 4 + 3 + 1 = 8 knots, the number declared in group 72.
TEST(DxfRecords, SplineKnotsAndControlPoints) {
    std::string body = Groups({{0, "SPLINE"}, {8, "S"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}});
    // Four zeros and then four ones, so index 4 is the first knot that differs from a zeroed
    // array.
    for (int k : {0, 0, 0, 0, 1, 1, 1, 1}) body += Groups({{40, std::to_string(k)}});
    for (int i = 0; i < 4; ++i)
        body += Groups({{10, std::to_string(i)}, {20, std::to_string(i * i)}, {30, "0"}});
    // Two billion knots are declared and none follow, while the control count is -1 with one point
    // present. The count becomes 0, so that point is dropped.
    body += Groups({{0, "SPLINE"}, {72, "2000000000"}, {73, "-1"}, {10, "1"}, {20, "1"}, {30, "0"}});
    // Four knots are declared but the next record starts at once. A reader that waited for them
    // would eat into the LINE.
    body += Groups({{0, "SPLINE"}, {8, "NoKnots"}, {72, "4"}, {0, "LINE"}, {11, "6"}});
    auto r = Entities("spline.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Spline);
    ASSERT_EQ(rec.spline.knots.size(), 8u);
    EXPECT_EQ(rec.spline.knots[4], 1.0f);
    ASSERT_EQ(rec.spline.controlPoints.size(), 12u);
    EXPECT_EQ(rec.spline.controlPoints[9], 3.0f);
    EXPECT_EQ(rec.spline.controlPoints[10], 9.0f);
    // Counts the file cannot hold or below zero store what is there, within them.
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.spline.controlCount, 0);
    EXPECT_TRUE(rec.spline.controlPoints.empty());
    EXPECT_TRUE(rec.spline.knots.empty());
    EXPECT_LE(rec.spline.knots.capacity(), 1024u);
    // A spline without knot groups ends at the next record.
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.layer, "NoKnots");
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Line);
    EXPECT_DOUBLE_EQ(rec.line.end.x, 6);
}

// A spline may be given by the points it passes through, in groups 11, 21 and 31, with no knots or
// control points. Point i is (2 * i, i * i, 0), so the flat array reads 0, 0, 0, then 2, 1, 0,
// then 4, 4, 0. The end tangent comes from groups 13, 23 and 33.
TEST(DxfRecords, SplineFitPointsWithoutKnotsOrControlPoints) {
    std::string body = Groups({{0, "SPLINE"}, {8, "F"}, {70, "8"}, {71, "3"}, {72, "0"}, {73, "0"}, {74, "3"},
                               {42, "1e-10"}, {43, "1e-10"}, {44, "1e-10"}, {12, "1"}, {22, "0"}, {32, "0"},
                               {13, "0"}, {23, "-1"}, {33, "0"}});
    for (int i = 0; i < 3; ++i)
        body += Groups({{11, std::to_string(2 * i)}, {21, std::to_string(i * i)}, {31, "0"}});
    // A declared count far beyond the file, and the record after both.
    body += Groups({{0, "SPLINE"}, {8, "Many"}, {71, "3"}, {74, "2000000000"}, {11, "5"}, {21, "6"}, {31, "0"}});
    body += Groups({{0, "LINE"}, {8, "After"}, {11, "7"}});
    auto r = Entities("fitspline.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.layer, "F");
    EXPECT_EQ(rec.spline.fitCount, 3);
    EXPECT_EQ(rec.spline.endTangent.y, -1);
    const std::vector<float> fit{0, 0, 0, 2, 1, 0, 4, 4, 0};
    EXPECT_EQ(rec.spline.fitPoints, fit);
    EXPECT_TRUE(rec.spline.controlPoints.empty());
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.layer, "Many");
    const std::vector<float> one{5, 6, 0};
    EXPECT_EQ(rec.spline.fitPoints, one);
    // The array may grow with the points found, but the two billion declared must not be reserved
    // up front.
    EXPECT_LE(rec.spline.fitPoints.capacity(), 1024u);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Line);
    EXPECT_DOUBLE_EQ(rec.line.end.x, 7);
}

namespace {
// Writes the corners of a 2 by 2 square, counterclockwise from the origin, as a polyline boundary
// path; bulges must point to four values. In group 92 the bit 2 marks the path as a polyline,
// group 73 says whether it is closed, and group 93 counts the vertices.
std::string PolylinePath(bool closed, const double bulges[4]) {
    std::string s = Groups({{92, "7"}, {72, "1"}, {73, closed ? "1" : "0"}, {93, "4"}});
    const double xy[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i) {
        s += Groups({{10, std::to_string(xy[i][0])}, {20, std::to_string(xy[i][1])}});
        // A zero bulge is left out although group 72 announces bulges, so the reader has to take
        // an absent group 42 as a straight segment.
        if (bulges[i] != 0) s += Groups({{42, std::to_string(bulges[i])}});
    }
    return s + Groups({{97, "0"}});
}
// The path count goes to group 91 as given and need not match the paths appended after it. A
// complete hatch is HatchHead, then the paths, then HatchTail, in that order.
std::string HatchHead(int paths) {
    return Groups({{0, "HATCH"}, {8, "H"}, {62, "3"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"},
                   {70, "1"}, {71, "0"}, {91, std::to_string(paths)}});
}
// The seed point at the end uses groups 10 and 20, the same codes as path vertices. A reader that
// ran on past the last path would take it for geometry.
std::string HatchTail() { return Groups({{75, "0"}, {76, "1"}, {98, "1"}, {10, "0.5"}, {20, "0.5"}}); }
}  // namespace

// A polyline path is turned into one edge per segment, so a closed square gives four. A bulge is
// the tangent of a quarter of the arc's angle: bulge 1 means 4 * 45 = 180 degrees, and over the
// chord from (0, 0) to (2, 0) that is a radius of 1 about (1, 0).
TEST(DxfRecords, HatchPolylinePathBecomesEdges) {
    const double flat[4] = {0, 0, 0, 0}, bulged[4] = {1, 0, 0, 0};
    auto r = Entities("hatchpoly.dxf", HatchHead(2) + PolylinePath(true, flat) + PolylinePath(true, bulged) +
                                           HatchTail() + Groups({{0, "POINT"}, {10, "3"}}));
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Hatch);
    EXPECT_EQ(rec.header.colorIndex, 3);
    ASSERT_EQ(rec.hatch.PathCount(), 2);
    const auto& flatEdges = rec.hatch.paths[0].edges;
    ASSERT_EQ(flatEdges.size(), 4u);
    for (const auto& e : flatEdges) EXPECT_EQ(e.type, DxfEdgeType::Line);
    // The fourth edge closes the square from the last vertex (0, 2) back to the first, and is not
    // written out in the file.
    EXPECT_DOUBLE_EQ(flatEdges[3].startX, 0);
    EXPECT_DOUBLE_EQ(flatEdges[3].startY, 2);
    EXPECT_DOUBLE_EQ(flatEdges[3].endX, 0);
    EXPECT_DOUBLE_EQ(flatEdges[3].endY, 0);
    const auto& arcEdges = rec.hatch.paths[1].edges;
    ASSERT_EQ(arcEdges.size(), 4u);
    EXPECT_EQ(arcEdges[0].type, DxfEdgeType::Arc);  // a half circle from (0,0) to (2,0)
    EXPECT_NEAR(arcEdges[0].centerX, 1, 1e-6);
    EXPECT_NEAR(arcEdges[0].centerY, 0, 1e-6);
    EXPECT_NEAR(arcEdges[0].radius, 1, 1e-6);
    // Only the sweep is compared, in degrees, so the check does not depend on where the angles are
    // counted from.
    EXPECT_NEAR(arcEdges[0].endAngle - arcEdges[0].startAngle, 180, 1e-4);
    // A bulge belongs to the segment that starts at its vertex, so the first vertex's 1 must not
    // carry over to the second segment.
    EXPECT_EQ(arcEdges[1].type, DxfEdgeType::Line);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Point);
    EXPECT_DOUBLE_EQ(rec.point.position.x, 3);
}

// In an edge path group 72 gives the type of each edge (1 line, 2 arc, 3 elliptic arc, 4 spline),
// and groups 10 and 20 mean a start point, a centre or a control point depending on it. The edges
// can therefore only be told apart by reading them in order, each to its own end.
TEST(DxfRecords, HatchEdgePathKeepsEllipticArcsAndFollowsSplineEdges) {
    std::string body = HatchHead(3);
    // Path 1: line, elliptic arc, arc.
    body += Groups({{92, "1"}, {93, "3"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"},
                    {72, "3"}, {10, "5"}, {20, "0"}, {11, "1"}, {21, "0"}, {40, "0.5"}, {50, "0"}, {51, "180"}, {73, "1"},
                    {72, "2"}, {10, "1"}, {20, "1"}, {40, "2"}, {50, "90"}, {51, "180"}, {73, "1"}, {97, "0"}});
    // Path 2: a line then a spline edge as its last edge.
    body += Groups({{92, "1"}, {93, "2"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
                    {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"}});
    for (int k : {0, 0, 0, 0, 1, 1, 1, 1}) body += Groups({{40, std::to_string(k)}});
    // Control points of a hatch's spline edge have no z group. They are still stored three floats
    // apiece with z 0, so four points fill 12 floats and the last reads 3, 6, 0.
    for (int i = 0; i < 4; ++i) body += Groups({{10, std::to_string(i)}, {20, std::to_string(2 * i)}});
    body += Groups({{97, "0"}});
    // Path 3 follows the spline edge.
    body += Groups({{92, "1"}, {93, "1"}, {72, "1"}, {10, "7"}, {20, "7"}, {11, "8"}, {21, "8"}, {97, "0"}});
    body += HatchTail() + Groups({{0, "LINE"}, {10, "9"}});
    auto r = Entities("hatchedges.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    ASSERT_EQ(rec.hatch.PathCount(), 3);
    const auto& p1 = rec.hatch.paths[0].edges;
    ASSERT_EQ(p1.size(), 3u);
    EXPECT_EQ(p1[0].type, DxfEdgeType::Line);
    EXPECT_DOUBLE_EQ(p1[0].endX, 5);
    // The elliptic arc keeps its centre, major axis and ratio as an edge type of its own and is
    // not reduced to a circular arc.
    EXPECT_EQ(p1[1].type, DxfEdgeType::Ellipse);
    EXPECT_DOUBLE_EQ(p1[1].centerX, 5);
    EXPECT_DOUBLE_EQ(p1[1].majorX, 1);
    EXPECT_DOUBLE_EQ(p1[1].ratio, 0.5);
    EXPECT_DOUBLE_EQ(p1[1].endAngle, 180);
    EXPECT_TRUE(p1[1].counterclockwise);
    EXPECT_EQ(p1[2].type, DxfEdgeType::Arc);
    EXPECT_DOUBLE_EQ(p1[2].radius, 2);
    EXPECT_DOUBLE_EQ(p1[2].startAngle, 90);
    EXPECT_TRUE(p1[2].counterclockwise);
    const auto& p2 = rec.hatch.paths[1].edges;
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_EQ(p2[1].type, DxfEdgeType::Spline);
    EXPECT_EQ(p2[1].degree, 3);
    EXPECT_EQ(p2[1].knots.size(), 8u);
    ASSERT_EQ(p2[1].controlPoints.size(), 12u);
    EXPECT_EQ(p2[1].controlPoints[9], 3.0f);
    EXPECT_EQ(p2[1].controlPoints[10], 6.0f);
    EXPECT_EQ(p2[1].controlPoints[11], 0.0f);
    const auto& p3 = rec.hatch.paths[2].edges;
    ASSERT_EQ(p3.size(), 1u);
    // Path 3 starts at 7 only if the reader stopped at the end of the spline edge in path 2.
    EXPECT_DOUBLE_EQ(p3[0].startX, 7);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Line);
    EXPECT_DOUBLE_EQ(rec.line.start.x, 9);
}

// Three hatches with wrong path counts: 1 declared and two present, two billion declared and one
// present, and -4 declared with one present. They keep one, one and no path.
TEST(DxfRecords, HatchKeepsAtMostTheDeclaredPathsAndBoundsCounts) {
    const double flat[4] = {0, 0, 0, 0};
    std::string body = HatchHead(1) + PolylinePath(false, flat) + PolylinePath(true, flat) + HatchTail();
    // The edge count in group 93 is as far off as the path count; the single line edge present
    // must be kept without room being made for the rest.
    body += HatchHead(2000000000) + Groups({{92, "1"}, {93, "2000000000"}, {72, "1"}, {10, "0"}, {20, "0"},
                                              {11, "1"}, {21, "0"}, {97, "0"}}) + HatchTail();
    body += HatchHead(-4) + PolylinePath(true, flat) + HatchTail();
    auto r = Entities("hatchcounts.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    ASSERT_EQ(rec.hatch.PathCount(), 1);
    EXPECT_EQ(rec.hatch.paths[0].EdgeCount(), 3);  // open: one edge fewer than vertices
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    ASSERT_EQ(rec.hatch.PathCount(), 1);
    EXPECT_EQ(rec.hatch.paths[0].EdgeCount(), 1);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.hatch.PathCount(), 0);
    // No leftover path or seed point of the three hatches may turn up as a further record.
    EXPECT_FALSE(ReadEntityRecord(*r, rec));
}

// The second viewport ends in extended data, the groups from 1001 on, which must be passed over up
// to the next group 0. The CIRCLE shows that the reader finds that spot after either form.
TEST(DxfRecords, ViewportEndsAtTheNextRecordWithOrWithoutExtendedData) {
    std::string body = Groups({{0, "VIEWPORT"}, {8, "V"}, {62, "5"}, {10, "5"}, {20, "6"}, {40, "10"}, {41, "4"},
                               {68, "2"}, {69, "3"}});
    body += Groups({{0, "VIEWPORT"}, {10, "1"}, {68, "1"}, {1001, "ACAD"}, {1000, "MVIEW"}, {1002, "{"},
                    {1070, "16"}, {1010, "0"}, {1020, "0"}, {1002, "}"}});
    body += Groups({{0, "CIRCLE"}, {40, "1"}});
    auto r = Entities("viewport.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Viewport);
    EXPECT_EQ(rec.header.colorIndex, 256);  // a viewport does not read its colour
    EXPECT_DOUBLE_EQ(rec.viewport.center.x, 5);
    EXPECT_DOUBLE_EQ(rec.viewport.width, 10);
    EXPECT_DOUBLE_EQ(rec.viewport.height, 4);
    EXPECT_EQ(rec.viewport.status, 2);
    EXPECT_EQ(rec.viewport.id, 3);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.viewport.status, 1);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Circle);
}

// Group 70 holds the dimension type in its low bits with flags added on top: 33 is 32 + 1 and
// gives type 1, while 70 is 64 + 6 and gives type 6 with the ordinate flag for x set.
TEST(DxfRecords, DimensionTypeAndOrdinateFlagFromGroup70) {
    std::string body = Groups({{0, "DIMENSION"}, {2, "*D1"}, {3, "Style1"}, {1, "<>mm"}, {10, "1"}, {20, "2"},
                               {11, "3"}, {21, "4"}, {70, "33"}, {13, "5"}, {23, "6"}, {14, "7"}, {24, "8"}, {53, "15"}});
    body += Groups({{0, "DIMENSION"}, {70, "70"}});
    auto r = Entities("dimension.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.dimension.type, 1);
    EXPECT_FALSE(rec.dimension.ordinateX);
    EXPECT_EQ(rec.dimension.styleName, "Style1");
    EXPECT_EQ(rec.dimension.text, "<>mm");
    EXPECT_EQ(rec.dimension.blockName, "*D1");
    EXPECT_DOUBLE_EQ(rec.dimension.defPoint.y, 2);
    EXPECT_DOUBLE_EQ(rec.dimension.textMidpoint.x, 3);
    EXPECT_DOUBLE_EQ(rec.dimension.extOrigin1.y, 6);
    EXPECT_DOUBLE_EQ(rec.dimension.extOrigin2.x, 7);
    EXPECT_DOUBLE_EQ(rec.dimension.textRotation, 15);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.dimension.type, 6);
    EXPECT_TRUE(rec.dimension.ordinateX);
    // The second dimension names no style, so "Style1" from the first must be gone.
    EXPECT_TRUE(rec.dimension.styleName.empty());
}

// Unlike the vertices of a POLYLINE, the attributes behind an INSERT are not gathered into it;
// each comes out as a record of its own.
TEST(DxfRecords, TextInsertAndFaceFields) {
    std::string body = Groups({{0, "INSERT"}, {8, "B"}, {66, "1"}, {2, "Bolt"}, {10, "4"}, {20, "5"}});
    body += Groups({{0, "ATTRIB"}, {1, "value"}, {2, "TAG"}, {0, "SEQEND"}});
    body += Groups({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {50, "30"}, {1, "Hello"}, {7, "Std"}, {72, "1"}});
    body += Groups({{0, "3DFACE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "1"}, {12, "2"}, {22, "2"}});
    body += Groups({{0, "INSERT"}, {2, "Nut"}, {41, "2"}, {42, "3"}, {50, "45"}});
    auto r = Entities("misc.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Insert);
    EXPECT_EQ(rec.insert.blockName, "Bolt");
    // Groups 41 and 42 are absent here, and a missing scale has to read as 1, since 0 would
    // collapse the block to a point.
    EXPECT_DOUBLE_EQ(rec.insert.xScale, 1.0);
    EXPECT_DOUBLE_EQ(rec.insert.yScale, 1.0);
    EXPECT_DOUBLE_EQ(rec.insert.rotation, 0.0);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));  // the ATTRIB, read as a text
    EXPECT_EQ(rec.header.kind, DxfKind::Attrib);
    EXPECT_EQ(rec.text.text, "value");
    EXPECT_EQ(rec.text.attributeFlags, 0);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));  // SEQEND passed over in the same call
    EXPECT_EQ(rec.header.kind, DxfKind::Text);
    EXPECT_EQ(rec.text.text, "Hello");
    EXPECT_DOUBLE_EQ(rec.text.height, 2.5);
    EXPECT_DOUBLE_EQ(rec.text.rotation, 30);
    EXPECT_EQ(rec.text.horizontalJustification, 1);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Face3D);
    EXPECT_DOUBLE_EQ(rec.face.corner[2].y, 2);
    EXPECT_DOUBLE_EQ(rec.face.corner[3].x, 0.0);  // absent corner
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.insert.blockName, "Nut");
    EXPECT_DOUBLE_EQ(rec.insert.xScale, 2);
    EXPECT_DOUBLE_EQ(rec.insert.yScale, 3);
    EXPECT_DOUBLE_EQ(rec.insert.rotation, 45);
}

// A long MTEXT is split into group 3 chunks with the remainder in group 1, joined in file order:
// 250 + 301 + 3 = 554 bytes. The second chunk exceeds 250 characters and ends in the byte 0xE9,
// which must arrive as it stands, neither cut off nor converted.
TEST(DxfRecords, MTextJoinsItsChunksWithoutCuttingThem) {
    const std::string chunk1(250, 'a'), chunk2 = std::string(300, 'b') + "\xE9", last = "end";
    std::string body = Groups({{0, "MTEXT"}, {8, "T"}, {10, "1"}, {20, "2"}, {40, "3.5"}, {71, "5"},
                               {3, chunk1}, {3, chunk2}, {1, last}, {50, "90"}});
    body += Groups({{0, "MTEXT"}, {1, "short"}});
    auto r = Entities("mtext.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::MText);
    EXPECT_EQ(rec.mtext.text, chunk1 + chunk2 + last);
    EXPECT_EQ(rec.mtext.attachment, 5);
    EXPECT_DOUBLE_EQ(rec.mtext.height, 3.5);
    EXPECT_DOUBLE_EQ(rec.mtext.rotation, 90);
    // A record with group 1 alone must replace the long text and not be appended to it.
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.mtext.text, "short");
}

// Record types the reader does not know are skipped within the call that looks for the next
// entity, so the first call already returns the ELLIPSE.
TEST(DxfRecords, UnknownRecordsAndEllipseSolidAreReadOrPassedOver) {
    std::string body = Groups({{0, "AEC_DOOR"}, {10, "1"}, {0, "ELLIPSE"}, {10, "1"}, {11, "2"}, {40, "0.5"},
                               {0, "SOLID"}, {10, "1"}, {13, "4"}, {0, "AEC_WALL"}, {10, "5"}});
    auto r = Entities("others.dxf", body);
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Ellipse);
    EXPECT_DOUBLE_EQ(rec.ellipse.ratio, 0.5);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Solid);
    // Groups 10 to 13 fill corners 0 to 3, so group 13 lands in the last one even though 11 and 12
    // are missing.
    EXPECT_DOUBLE_EQ(rec.solid.corner[3].x, 4);
    // The unknown record runs up to ENDSEC: no further entity.
    EXPECT_FALSE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(r->sectionKind, DxfSection::None);
}

TEST(DxfRecords, RecordsInsideABlockEndAtEndblk) {
    auto p = WriteFile("block.dxf", Dxf(Section("BLOCKS", Groups({{0, "BLOCK"}, {2, "B"}, {10, "0"}, {0, "LINE"},
                                                                   {10, "1"}, {0, "ENDBLK"}, {8, "0"}}))));
    auto r = DxfReader::Open(p.wstring());
    ASSERT_TRUE(r);
    ASSERT_EQ(NextSection(*r), DxfSection::Blocks);
    ASSERT_TRUE(r->FindGroupZero("BLOCK"));
    DxfGroup g;
    do {
        // Marking before every read lets Rewind return to just before the group that ended the
        // loop. The loop passes over the BLOCK's own groups 2 and 10 and stops on the 0 of LINE,
        // which ReadEntityRecord has to read itself.
        r->Mark();
        r->ReadGroup(g);
    } while (g.code != 0);
    r->Rewind();
    // Set by hand in place of a caller that walks the blocks; reading the LINE runs on over ENDBLK
    // and its group 8 and must clear it.
    r->insideBlock = 1;
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Line);
    EXPECT_EQ(r->insideBlock, 0u);
    EXPECT_EQ(r->sectionKind, DxfSection::None);  // ENDSEC right after the ENDBLK record
    EXPECT_FALSE(ReadEntityRecord(*r, rec));
}

// The INSERT and the table both fill rec.insert, so a grid of 3 columns left from the first would
// repeat the table. Without their groups the extrusion is (0, 0, 1), columns and rows are 1 and
// the spacing is 0.
TEST(DxfRecords, ExtrusionsAreReadAndDoNotCarryToTheNextRecord) {
    // The record is reused: a MINSERT seen from below followed by a table,
    // a mirrored text followed by a plain one.
    auto r = Entities("extrusions.dxf",
                      Groups({{0, "INSERT"}, {8, "0"}, {2, "B"}, {70, "3"}, {71, "2"}, {44, "5"}, {45, "6"},
                              {210, "0"}, {220, "0"}, {230, "-1"}, {0, "ACAD_TABLE"}, {8, "0"}, {2, "*T1"},
                              {0, "TEXT"}, {8, "0"}, {1, "A"}, {210, "0.6"}, {220, "0"}, {230, "-0.8"},
                              {0, "TEXT"}, {8, "0"}, {1, "B"}}));
    ASSERT_TRUE(r);
    DxfEntityRecord rec;
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.insert.extrusion.z, -1);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.header.kind, DxfKind::Table);
    EXPECT_EQ(rec.insert.extrusion.z, 1);
    EXPECT_EQ(rec.insert.columns, 1);
    EXPECT_EQ(rec.insert.rows, 1);
    EXPECT_EQ(rec.insert.columnSpacing, 0);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    // The direction (0.6, 0, -0.8) has length 1, as 0.36 + 0.64 = 1, and its x and z both differ
    // from the default, so the next text would reveal either one being kept.
    EXPECT_EQ(rec.text.extrusion.x, 0.6);
    EXPECT_EQ(rec.text.extrusion.z, -0.8);
    ASSERT_TRUE(ReadEntityRecord(*r, rec));
    EXPECT_EQ(rec.text.extrusion.x, 0);
    EXPECT_EQ(rec.text.extrusion.z, 1);
}
