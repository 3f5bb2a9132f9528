/*
 * Places an image's clip outline in the drawing by one mapping from pixel coordinates, whichever
 * form the clip has, and gives up the whole outline if one point fails.
 */
#include "entities/ImageBoundary.h"

#include <cmath>

std::vector<Vertex2> ImageBoundary(const ImagePlacement& m, const std::vector<Vertex2>& clip, bool polygon) {
    auto place = [&](double px, double py) {
        // Half a pixel leads from centres to corners, and y is flipped to count from the bottom:
        // at height 10, (-0.5, 9.5) gives a = b = 0, the insertion point.
        const double a = px + 0.5, b = m.height - (py + 0.5);
        return Vertex2{m.insertion.x + m.u.x * a + m.v.x * b, m.insertion.y + m.u.y * a + m.v.y * b};
    };
    std::vector<Vertex2> out;
    if (clip.size() == 2 && !polygon) {
        const Vertex2& a = clip[0];
        const Vertex2& b = clip[1];
        out = {place(a.x, a.y), place(b.x, a.y), place(b.x, b.y), place(a.x, b.y)};
    } else if (clip.size() >= 3) {
        for (size_t i = 0; i < clip.size() && i < kMaxImageBoundaryPoints; ++i) out.push_back(place(clip[i].x, clip[i].y));
        // A polygon whose last point repeats its first is closed once.
        if (out.size() > 3 && out.front().x == out.back().x && out.front().y == out.back().y) out.pop_back();
    } else {
        // Also reached by two points with polygon set, as they enclose no area.
        out = {place(-0.5, m.height - 0.5), place(m.width - 0.5, m.height - 0.5), place(m.width - 0.5, -0.5),
               place(-0.5, -0.5)};
    }
    for (const Vertex2& p : out)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
    return out;
}
