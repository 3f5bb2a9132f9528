// The visible edges of a mesh or face, drawn in plan: polyface meshes,
// polygon meshes and 3D faces with invisible edges. The vertices hold the
// points of the edges as polylines one after the other; `ends` closes each
// (polyline i runs over vertices ends[i-1] .. ends[i]-1).
#pragma once

#include "entities/mmObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class mmMesh : public mmObject {
public:
    mmMesh() { type = TypeCode::Mesh; }

    void Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const override;
    void UpdateExtents() override { GenericUpdateExtents(); }

    std::vector<uint32_t> ends;
};

// A face of a polyface mesh: up to four 1-based vertex numbers; a negative
// number makes the edge from that vertex to the next invisible; 0 ends the
// face early (a triangle has a fourth number of 0).
struct MeshFace {
    int32_t index[4] = {0, 0, 0, 0};
};

// The edges of a polyface mesh over `points` (plan coordinates), each edge
// shared by faces drawn once, visible when any face shows it. A face with a
// number beyond the points, or fewer than two numbers, is left out and
// counted in `refused`. Null when no edge is left.
std::shared_ptr<mmMesh> MakePolyfaceMesh(const std::vector<Vertex2>& points, const std::vector<MeshFace>& faces,
                                         size_t& refused);

// The rows and columns of an M x N polygon mesh (point i * N + j is row i,
// column j), each closed when the mesh is closed in that direction. Null
// when M or N is below 1, below 2 both, or the points are fewer than M x N.
std::shared_ptr<mmMesh> MakePolygonMesh(const std::vector<Vertex2>& points, int32_t m, int32_t n, bool closedM,
                                        bool closedN);

// The edges of faces given as a list of counts, each followed by that many
// 0-based point numbers (a negative count is taken as its size: the holes
// of shells). A face numbering a point the mesh lacks is left out and
// counted in `refused`; the list ends at a count that overruns it. With
// `edgeShown` (one flag per face edge in the list's order, 0 hidden) a
// hidden edge is drawn only where another face shows it.
std::shared_ptr<mmMesh> MakeFaceListMesh(const std::vector<Vertex2>& points, const std::vector<int32_t>& faceList,
                                         size_t& refused, const std::vector<uint8_t>* edgeShown = nullptr);

// A polygon mesh's points as stored: the frame (M x N), and the surface a
// smoothed mesh (flag 4) fits to it, densityM x densityN points flagged 8.
struct PolygonMeshPoints {
    std::vector<Vertex2> frame, surface;
    int32_t m = 0, n = 0, densityM = 0, densityN = 0;
    bool smoothed = false, closedM = false, closedN = false;
    // Sorts one vertex by its VERTEX flags.
    void Add(uint32_t vertexFlags, double x, double y) {
        (vertexFlags & 8 ? surface : frame).push_back(Vertex2{x, y});
    }
    // The counts and the POLYLINE flags (4 smoothed, 1 closed in M, 32
    // closed in N) as the polyline record stores them.
    void SetHeader(uint32_t polylineFlags, int32_t countM, int32_t countN, int32_t surfaceM, int32_t surfaceN) {
        m = countM;
        n = countN;
        densityM = surfaceM;
        densityN = surfaceN;
        smoothed = (polylineFlags & 4) != 0;
        closedM = (polylineFlags & 1) != 0;
        closedN = (polylineFlags & 32) != 0;
    }
};
// The smoothed surface when the mesh is smoothed and holds it whole, else
// the frame (MakePolygonMesh's rules and nulls).
std::shared_ptr<mmMesh> MakePolygonMesh(const PolygonMeshPoints& points);

// The edges of a 3D face (corners in plan) that its invisibility flags
// (bit k: edge k, from corner k to the next, hidden) leave visible. Null
// when every edge is hidden.
std::shared_ptr<mmMesh> MakeFaceEdges(const Vertex2 corners[4], int32_t invisible);
