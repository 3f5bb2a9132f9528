/*
 * Turns the corners or clip boundary a reader has found into an outline, and an outline into a
 * polyline entity. The outline functions share one area test and give an empty list when it fails.
 * MakeFrame answers an empty list with null, so a caller can chain the two and test only the
 * pointer.
 */
#include "drawing/EntityFrames.h"

#include "entities/mmPolyline.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Finite(const Vertex2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Whether the points span an area: not all on one line.
bool SpansArea(const std::vector<Vertex2>& p) {
    if (p.size() < 3) return false;
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vertex2& a = p[i];
        const Vertex2& b = p[(i + 1) % p.size()];
        if (!Finite(a)) return false;
        twice += a.x * b.y - b.x * a.y;
    }
    // Finite coordinates can still overflow when multiplied, so the sum is tested too.
    return std::isfinite(twice) && twice != 0;
}

std::vector<Vertex2> Rectangle(const Vertex2& a, const Vertex2& b) {
    return {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
}

}  // namespace

std::vector<Vertex2> OleFrameOutline(const Vertex2& upperLeft, const Vertex2& lowerRight) {
    std::vector<Vertex2> r = Rectangle(upperLeft, lowerRight);
    if (!SpansArea(r)) r.clear();
    return r;
}

std::vector<Vertex2> OleDataFrameOutline(const uint8_t* data, size_t size) {
    constexpr size_t kCornersAt = 2, kCornerBytes = 24;
    std::vector<Vertex2> r;
    // At least 2 + 4 * 24 = 98 bytes.
    if (!data || size < kCornersAt + 4 * kCornerBytes) return r;
    for (int i = 0; i < 4; ++i) {
        double x, y;
        // Copied bytewise, as the corners start at offset 2, unaligned for a double; each corner's
        // third value is skipped.
        std::memcpy(&x, data + kCornersAt + i * kCornerBytes, 8);
        std::memcpy(&y, data + kCornersAt + i * kCornerBytes + 8, 8);
        r.push_back({x, y});
    }
    if (!SpansArea(r)) r.clear();
    return r;
}

std::vector<Vertex2> UnderlayOutline(const Vertex2& insertion, double scaleX, double scaleY, double rotationDegrees,
                                     const std::vector<Vertex2>& boundary) {
    std::vector<Vertex2> local = boundary.size() == 2 ? Rectangle(boundary[0], boundary[1]) : boundary;
    const double t = rotationDegrees * kPi / 180, c = std::cos(t), s = std::sin(t);
    std::vector<Vertex2> out;
    out.reserve(local.size());
    for (const Vertex2& p : local) {
        const double x = p.x * scaleX, y = p.y * scaleY;
        // Scaled before turning: (2, 0) at scale 3 and 90 degrees lands 6 above the insertion
        // point.
        out.push_back({insertion.x + c * x - s * y, insertion.y + s * x + c * y});
    }
    if (!std::isfinite(c) || !SpansArea(out)) out.clear();
    return out;
}

EntityPtr MakeFrame(const std::vector<Vertex2>& outline, const mmObject& properties) {
    if (outline.size() < 3) return nullptr;
    auto e = std::make_shared<mmPolyline>();
    e->CopyCommonProperties(properties);
    for (const Vertex2& v : outline) e->AddVertex(v);
    // The first point again closes the line: four corners give five vertices.
    e->AddVertex(outline[0]);
    e->UpdateExtents();
    return e;
}
