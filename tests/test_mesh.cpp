// Meshes and faces drawn as their visible edges: the builders both readers
// share, the DXF records and the DWG fields.
#include "dwg/DwgEntities.h"
#include "entities/DrawPass.h"
#include "entities/mmMesh.h"
#include "render/GlyphCache.h"
#include "render/RecordingCanvas.h"
#include "tests/dwg/DwgBitWriter.h"
#include "tests/dxf/FidelityImage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

using dxftest::Groups;
using fidelity::Image;

namespace {

// The segments a mesh draws, as unordered pairs of points.
using Segment = std::pair<std::pair<double, double>, std::pair<double, double>>;
std::set<Segment> Segments(const mmMesh& m) {
    std::set<Segment> out;
    uint32_t from = 0;
    for (uint32_t end : m.ends) {
        for (uint32_t k = from; k + 1 < end; ++k) {
            auto a = std::make_pair(m.vertices[k].x, m.vertices[k].y);
            auto b = std::make_pair(m.vertices[k + 1].x, m.vertices[k + 1].y);
            out.insert(a < b ? Segment{a, b} : Segment{b, a});
        }
        from = end;
    }
    return out;
}

Segment Seg(double x0, double y0, double x1, double y1) {
    auto a = std::make_pair(x0, y0), b = std::make_pair(x1, y1);
    return a < b ? Segment{a, b} : Segment{b, a};
}

}  // namespace

TEST(Mesh, PolyfaceDrawsEachVisibleEdgeOnce) {
    // A unit square of two triangles sharing the diagonal 1-3, hidden in
    // one face and shown in the other; a third face out of range, a fourth
    // starting with 0.
    const std::vector<Vertex2> points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    MeshFace a, b, bad, empty;
    a.index[0] = 1, a.index[1] = 2, a.index[2] = 3;         // 1-2, 2-3, 3-1
    b.index[0] = -3, b.index[1] = 4, b.index[2] = 1;        // 3-4 hidden, 4-1, 1-3
    bad.index[0] = 1, bad.index[1] = 2, bad.index[2] = 9;
    size_t refused = 0;
    auto m = MakePolyfaceMesh(points, {a, b, bad, empty}, refused);
    ASSERT_TRUE(m);
    EXPECT_EQ(refused, 2u);
    EXPECT_EQ(Segments(*m), (std::set<Segment>{Seg(0, 0, 1, 0), Seg(1, 0, 1, 1), Seg(1, 1, 0, 0), Seg(0, 1, 0, 0)}));
    EXPECT_EQ(m->vertices.size(), 8u) << "the shared diagonal drawn once";
    EXPECT_EQ(m->extents.maxX, 1);
    refused = 0;
    EXPECT_FALSE(MakePolyfaceMesh(points, {bad}, refused)) << "nothing left to draw";
}

TEST(Mesh, PolygonMeshRowsAndColumnsClosedAsFlagged) {
    // 2 x 3 points: rows of 3 along N, columns of 2 along M.
    const std::vector<Vertex2> points = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    struct Case {
        bool closedM, closedN;
        size_t polylines, vertices;
    } cases[] = {{false, false, 5, 12}, {false, true, 5, 14}, {true, true, 5, 14}};
    for (const Case& c : cases) {
        auto m = MakePolygonMesh(points, 2, 3, c.closedM, c.closedN);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->ends.size(), c.polylines);
        EXPECT_EQ(m->vertices.size(), c.vertices) << c.closedM << c.closedN;
        EXPECT_EQ(Segments(*m).count(Seg(2, 0, 0, 0)), c.closedN ? 1u : 0u);
    }
    EXPECT_FALSE(MakePolygonMesh(points, 3, 3, false, false)) << "fewer points than M x N";
    EXPECT_FALSE(MakePolygonMesh(points, 0, 6, false, false));
    EXPECT_FALSE(MakePolygonMesh(points, -2, -3, false, false));
    // A smoothed mesh draws its surface when it holds it whole.
    PolygonMeshPoints grid;
    for (const Vertex2& p : points) grid.Add(8, p.x * 10, p.y * 10);
    for (const Vertex2& p : points) grid.Add(16 | 64, p.x, p.y);
    grid.m = 2, grid.n = 3, grid.densityM = 2, grid.densityN = 3, grid.smoothed = true;
    EXPECT_EQ(MakePolygonMesh(grid)->extents.maxX, 20);
    grid.densityN = 4;  // the surface is not whole: the frame
    EXPECT_EQ(MakePolygonMesh(grid)->extents.maxX, 2);
}

TEST(Mesh, FaceEdgesLeaveTheHiddenOnesOut) {
    const Vertex2 c[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    struct Case {
        int invisible;
        size_t segments, polylines;
    } cases[] = {{0, 4, 1}, {1, 3, 1}, {5, 2, 2}, {15, 0, 0}};
    for (const Case& k : cases) {
        auto m = MakeFaceEdges(c, k.invisible);
        if (k.segments == 0) {
            EXPECT_FALSE(m);
            continue;
        }
        ASSERT_TRUE(m);
        EXPECT_EQ(Segments(*m).size(), k.segments) << k.invisible;
        EXPECT_EQ(m->ends.size(), k.polylines) << k.invisible;
        EXPECT_EQ(Segments(*m).count(Seg(0, 0, 4, 0)), (k.invisible & 1) ? 0u : 1u);
    }
}

TEST(Mesh, DrawsItsPolylinesInTheEntitysPen) {
    const Vertex2 c[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    auto m = MakeFaceEdges(c, 5);
    m->lineWidth = 3;
    RecordingCanvas canvas;
    BlockTable blocks;
    GlyphCache glyphs;
    DrawPass pass(blocks, glyphs);
    m->Draw(canvas, pass, 1, 1, 0);
    const auto strokes = canvas.Of(RecordingCanvas::Op::Stroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0]->Polylines(), 2u);
    EXPECT_EQ(strokes[0]->pen.width, 3.0f);
    EXPECT_FLOAT_EQ(strokes[0]->points[0].x, 3) << "relative to the origin";
}

namespace {

std::string Vertex(double x, double y, int flags, int a = 0, int b = 0, int c = 0, int d = 0) {
    std::string s = Groups({{0, "VERTEX"},
                            {8, "0"},
                            {10, std::to_string(x)},
                            {20, std::to_string(y)},
                            {30, "0"},
                            {70, std::to_string(flags)}});
    int code = 71;
    for (int v : {a, b, c, d}) {
        if (v) s += Groups({{code, std::to_string(v)}});
        ++code;
    }
    return s;
}

}  // namespace

TEST(DxfMesh, PolyfaceDrawsItsFacesNotItsFaceRecords) {
    // A square from (-10,-10) to (10,10) of two triangles, the diagonal
    // hidden in both; face records sit at (0, 0) and must draw nothing there.
    std::string body = Groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}, {71, "4"}, {72, "2"}});
    body += Vertex(-10, -10, 192) + Vertex(10, -10, 192) + Vertex(10, 10, 192) + Vertex(-10, 10, 192);
    body += Vertex(0, 0, 128, 1, 2, -3) + Vertex(0, 0, 128, 3, 4, -1);
    body += Groups({{0, "SEQEND"}});
    // A 3D face with its top edge hidden.
    body += Groups({{0, "3DFACE"}, {8, "0"}, {10, "-15"}, {20, "12"}, {11, "15"}, {21, "12"}, {12, "15"},
                    {22, "18"}, {13, "-15"}, {23, "18"}, {70, "4"}});
    Image img("polyface.dxf", body);
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(0, -10));
    EXPECT_TRUE(img.Inked(10, 0));
    EXPECT_TRUE(img.Inked(0, 10));
    EXPECT_TRUE(img.Inked(-10, 0));
    EXPECT_FALSE(img.Inked(0, 0)) << "the hidden diagonal, and no line to the face records";
    EXPECT_FALSE(img.Inked(5, 5));
    EXPECT_TRUE(img.Inked(0, 12));
    EXPECT_TRUE(img.Inked(15, 15));
    EXPECT_FALSE(img.Inked(0, 18)) << "the hidden edge of the face";
}

TEST(DxfMesh, BadMeshesLoseOnlyThemselves) {
    // A polygon mesh claiming more points than it has, a polyface whose
    // only face is out of range, then a line.
    std::string body = Groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "16"}, {71, "3"}, {72, "3"}});
    body += Vertex(0, 0, 64) + Vertex(1, 0, 64) + Groups({{0, "SEQEND"}});
    body += Groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}});
    body += Vertex(0, 0, 192) + Vertex(1, 0, 192) + Vertex(0, 0, 128, 1, 2, 70000) + Groups({{0, "SEQEND"}});
    body += Groups({{0, "LINE"}, {8, "0"}, {10, "-5"}, {20, "-5"}, {11, "5"}, {21, "5"}});
    Image img("bad_mesh.dxf", body);
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(2, 2));
    const auto& refused = img.Drawing().notes.NotDrawnCounts();
    EXPECT_EQ(refused.count("POLYLINE (polygon mesh)"), 1u);
    EXPECT_EQ(refused.count("POLYLINE (polyface mesh)"), 1u);
    EXPECT_EQ(img.Drawing().notes.NoteCounts().count(kMeshFacesRefusedNote), 1u);
}

TEST(DwgMesh, FaceFieldsOfEachRelease) {
    // R14: four 3BD and the flags; R2000: the packed corners, each
    // defaulting to the one before.
    {
        DwgBitWriter w(kDwgR14);
        for (int k = 0; k < 4; ++k) w.ThreeBD(k, 2 * k, 0);
        w.BS(6);
        w.RC(0x5A);
        DwgBitStream s(w.bytes.data(), uint32_t(w.bytes.size()), w.release);
        DwgFace3DData d;
        ASSERT_TRUE(DecodeFace3DFields(s, d));
        EXPECT_EQ(d.corners[3].y, 6);
        EXPECT_EQ(d.invisible, 6);
        EXPECT_EQ(s.ReadRC(), 0x5A);
    }
    {
        DwgBitWriter w(kDwgR2000);
        w.B(0);  // flags present
        w.B(1);  // z zero
        w.RD(1);
        w.RD(2);
        w.BB(3), w.RD(5);  // corner 2: x 5, y and z default
        w.BB(0), w.BB(0);
        w.BB(0), w.BB(3), w.RD(7), w.BB(0);  // corner 3: (5, 7)
        w.BB(0), w.BB(0), w.BB(0);           // corner 4 = corner 3
        w.BS(8);
        w.RC(0x5A);
        DwgBitStream s(w.bytes.data(), uint32_t(w.bytes.size()), w.release);
        DwgFace3DData d;
        ASSERT_TRUE(DecodeFace3DFields(s, d));
        EXPECT_EQ(d.corners[1].x, 5);
        EXPECT_EQ(d.corners[1].y, 2);
        EXPECT_EQ(d.corners[2].y, 7);
        EXPECT_EQ(d.corners[3].x, 5);
        EXPECT_EQ(d.corners[3].y, 7);
        EXPECT_EQ(d.invisible, 8);
        EXPECT_EQ(s.ReadRC(), 0x5A);
    }
}

TEST(DwgMesh, PolylineAndFaceRecordFields) {
    DwgBitWriter w(kDwgR2004);
    w.BS(4), w.BS(2), w.BL(7);                                  // PFACE: vertices, faces, owned
    w.BS(1 | 32), w.BS(0), w.BS(3), w.BS(5), w.BS(6), w.BS(10);  // MESH
    w.BL(15);
    w.BS(1), w.BS(2), w.BS(unsigned(-3) & 0xFFFF), w.BS(0);     // face record
    w.RC(0x5A);
    DwgBitStream s(w.bytes.data(), uint32_t(w.bytes.size()), w.release);
    DwgPolylineData pface, mesh;
    DwgFaceRecordData face;
    ASSERT_TRUE(DecodePolyfaceFields(s, pface));
    ASSERT_TRUE(DecodePolygonMeshFields(s, mesh));
    ASSERT_TRUE(DecodeFaceRecordFields(s, face));
    EXPECT_EQ(pface.countM, 4);
    EXPECT_EQ(pface.ownedCount, 7u);
    EXPECT_EQ(mesh.flags, 33);
    EXPECT_EQ(mesh.countN, 5);
    EXPECT_EQ(mesh.densityN, 10);
    EXPECT_EQ(mesh.ownedCount, 15u);
    EXPECT_EQ(face.index[2], -3);
    EXPECT_EQ(s.ReadRC(), 0x5A);
}

TEST(DxfMesh, SubdivisionMeshDrawsItsFacesAtLevelZero) {
    // A pyramid over the square (-10,-10)..(10,10), its apex at the centre;
    // a fifth face numbers a point it lacks. The edge list after 94 is not
    // taken as faces.
    std::string body = Groups({{0, "MESH"}, {8, "0"}, {100, "AcDbSubDMesh"}, {71, "2"}, {72, "0"}, {91, "0"},
                               {92, "5"}});
    for (auto [x, y] : {std::pair{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {0, 0}})
        body += Groups({{10, std::to_string(x)}, {20, std::to_string(y)}, {30, x == 0 ? "8" : "0"}});
    body += Groups({{93, "20"}});
    for (int v : {3, 0, 1, 4, 3, 1, 2, 4, 3, 2, 3, 4, 3, 3, 0, 4, 3, 0, 1, 9}) body += Groups({{90, std::to_string(v)}});
    body += Groups({{94, "1"}, {90, "7"}, {90, "7"}});
    Image img("subd_mesh.dxf", body);
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(0, -10));
    EXPECT_TRUE(img.Inked(-10, 0));
    EXPECT_TRUE(img.Inked(5, 5)) << "an edge to the apex";
    EXPECT_FALSE(img.Inked(0, 5)) << "inside a face";
    EXPECT_EQ(img.Drawing().notes.NoteCounts().count(kMeshFacesRefusedNote), 1u);
}
