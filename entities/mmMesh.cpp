/*
 * Turns faces, face lists and point grids into polylines held in one vertex array, then strokes
 * them all in a single call. Face lists are rewritten as two-number faces and go through the
 * polyface builder, which drops repeated edges; grids and single 3D faces write their polylines
 * directly. Each builder adds a polyline's vertices first and its end after, and finishes by
 * computing the extents or returning null.
 */
#include "entities/mmMesh.h"

#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Canvas.h"

#include <cstdlib>
#include <unordered_set>

void mmMesh::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (ends.empty()) return;
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    b.points.reserve(vertices.size());
    // The origin is subtracted in double before narrowing to float, so coordinates far from zero
    // keep their detail.
    for (const Vertex2& v : vertices) b.points.push_back({float(v.x - originX), float(v.y - originY)});
    b.ends.reserve(ends.size());
    for (uint32_t end : ends) b.ends.push_back(end);
    canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, LinePen(pass, pass.DrawnWidth(lineWidth), scale));
}

namespace {

// Appends one polyline over the points given.
void AddPolyline(mmMesh& mesh, std::initializer_list<Vertex2> points) {
    for (const Vertex2& p : points) mesh.AddVertex(p.x, p.y);
    mesh.ends.push_back(uint32_t(mesh.vertices.size()));
}

std::shared_ptr<mmMesh> Finished(const std::shared_ptr<mmMesh>& mesh) {
    // Adding vertices leaves the extents alone, so they are computed once here, when the mesh is
    // complete.
    if (mesh->ends.empty()) return nullptr;
    mesh->UpdateExtents();
    return mesh;
}

}  // namespace

std::shared_ptr<mmMesh> MakePolyfaceMesh(const std::vector<Vertex2>& points, const std::vector<MeshFace>& faces,
                                         size_t& refused) {
    auto mesh = std::make_shared<mmMesh>();
    std::unordered_set<uint64_t> drawn;
    const int64_t count = int64_t(points.size());
    for (const MeshFace& f : faces) {
        int n = 0;
        while (n < 4 && f.index[n] != 0) ++n;
        bool fits = n >= 2;
        // Widened to 64 bits first, because the size of the lowest 32-bit number does not fit in
        // 32 bits.
        for (int k = 0; k < n && fits; ++k) fits = std::llabs(int64_t(f.index[k])) <= count;
        if (!fits) {
            ++refused;
            continue;
        }
        for (int k = 0; k < n; ++k) {
            // Skipped without entering `drawn`, so another face that shows the same edge can still
            // draw it.
            if (f.index[k] < 0) continue;  // hidden edge
            // For the face -3, 7 the edge is hidden at k = 0; without this stop, k = 1 would draw
            // it on the way back from 7 to 3.
            if (n == 2 && k == 1) break;   // a face of two numbers is one edge
            const uint64_t a = uint64_t(f.index[k]) - 1;
            const uint64_t b = uint64_t(std::llabs(int64_t(f.index[(k + 1) % n]))) - 1;
            if (a == b) continue;
            // The smaller number goes in the high half, so both directions give one key: 2 to 5
            // and 5 to 2 both become 1 << 32 | 4.
            const uint64_t key = a < b ? (a << 32 | b) : (b << 32 | a);
            if (!drawn.insert(key).second) continue;
            AddPolyline(*mesh, {points[a], points[b]});
        }
    }
    return Finished(mesh);
}

std::shared_ptr<mmMesh> MakeFaceListMesh(const std::vector<Vertex2>& points, const std::vector<int32_t>& faceList,
                                         size_t& refused, const std::vector<uint8_t>* edgeShown) {
    // Each edge as a face of two numbers, numbered from 1, the first
    // negative for an edge not shown.
    std::vector<MeshFace> edges;
    size_t edge = 0;  // the number of the face's first edge among all
    for (size_t i = 0; i < faceList.size();) {
        const int64_t count = std::llabs(int64_t(faceList[i]));
        ++i;
        // A count of zero ends the list as well; neither case adds to `refused`.
        if (count == 0 || uint64_t(count) > faceList.size() - i) break;
        bool fits = true;
        for (int64_t k = 0; k < count; ++k)
            fits = fits && faceList[i + size_t(k)] >= 0 && size_t(faceList[i + size_t(k)]) < points.size();
        if (!fits) {
            ++refused;
        } else {
            for (int64_t k = 0; k < count; ++k) {
                MeshFace e;
                // Numbering from 1 keeps 0 free as the end mark and lets point 0 carry a minus
                // sign.
                e.index[0] = faceList[i + size_t(k)] + 1;
                e.index[1] = faceList[i + size_t((k + 1) % count)] + 1;
                const size_t n = edge + size_t(k);
                if (edgeShown && n < edgeShown->size() && !(*edgeShown)[n]) e.index[0] = -e.index[0];
                edges.push_back(e);
            }
        }
        i += size_t(count);
        // Advances past refused faces too, keeping the flags in step: after a refused triangle at
        // the start, the next face begins at flag 3.
        edge += size_t(count);
    }
    return MakePolyfaceMesh(points, edges, refused);
}

std::shared_ptr<mmMesh> MakePolygonMesh(const std::vector<Vertex2>& points, int32_t m, int32_t n, bool closedM,
                                        bool closedN) {
    // Both counts are known to be at least 1 before the casts, so the 64-bit product cannot wrap.
    if (m < 1 || n < 1 || (m < 2 && n < 2) || uint64_t(m) * uint64_t(n) > points.size()) return nullptr;
    auto mesh = std::make_shared<mmMesh>();
    auto at = [&](int32_t i, int32_t j) { return points[size_t(i) * size_t(n) + size_t(j)]; };
    // Each row along N, then each column along M.
    if (n >= 2)
        for (int32_t i = 0; i < m; ++i) {
            for (int32_t j = 0; j < n; ++j) mesh->AddVertex(at(i, j).x, at(i, j).y);
            // With only two points, closing would just retrace the segment.
            if (closedN && n > 2) mesh->AddVertex(at(i, 0).x, at(i, 0).y);
            mesh->ends.push_back(uint32_t(mesh->vertices.size()));
        }
    if (m >= 2)
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t i = 0; i < m; ++i) mesh->AddVertex(at(i, j).x, at(i, j).y);
            if (closedM && m > 2) mesh->AddVertex(at(0, j).x, at(0, j).y);
            mesh->ends.push_back(uint32_t(mesh->vertices.size()));
        }
    return Finished(mesh);
}

std::shared_ptr<mmMesh> MakePolygonMesh(const PolygonMeshPoints& p) {
    // A surface that is incomplete or yields no mesh falls through to the frame.
    if (p.smoothed && p.densityM >= 1 && p.densityN >= 1 &&
        uint64_t(p.densityM) * uint64_t(p.densityN) <= p.surface.size())
        if (auto mesh = MakePolygonMesh(p.surface, p.densityM, p.densityN, p.closedM, p.closedN)) return mesh;
    return MakePolygonMesh(p.frame, p.m, p.n, p.closedM, p.closedN);
}

std::shared_ptr<mmMesh> MakeFaceEdges(const Vertex2 corners[4], int32_t invisible) {
    auto mesh = std::make_shared<mmMesh>();
    // Runs of visible edges as one polyline each, starting after a hidden one
    // so that a run does not wrap.
    int start = 0;
    while (start < 4 && !(invisible & (1 << ((start + 3) % 4)))) ++start;
    if (start == 4) start = 0;  // nothing hidden
    bool open = false;
    for (int s = 0; s < 4; ++s) {
        const int k = (start + s) % 4;
        if (invisible & (1 << k)) {
            if (open) mesh->ends.push_back(uint32_t(mesh->vertices.size()));
            open = false;
            continue;
        }
        // Only a new run needs its first corner; a continuing run already ends there.
        if (!open) mesh->AddVertex(corners[k].x, corners[k].y);
        const Vertex2& next = corners[(k + 1) % 4];
        mesh->AddVertex(next.x, next.y);
        open = true;
    }
    // Closes a run that reaches the last edge; with nothing hidden it holds five vertices, corner
    // 0 at both ends.
    if (open) mesh->ends.push_back(uint32_t(mesh->vertices.size()));
    return Finished(mesh);
}
