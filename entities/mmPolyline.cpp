/*
 * Strokes an entity's vertex list as one open polyline in its line pen, with the points collected
 * in the pass's shared shape buffer. Coordinates are shifted to the origin in double precision and
 * only then narrowed to float, so drawings far from zero keep their detail.
 */
#include "entities/mmPolyline.h"

#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Canvas.h"

void AppendVertexChain(const mmObject& o, std::vector<CanvasPoint>& out, double originX, double originY) {
    for (const Vertex2& v : o.vertices) out.push_back({float(v.x - originX), float(v.y - originY)});
}

void DrawVertexChain(const mmObject& o, Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) {
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    AppendVertexChain(o, b.points, originX, originY);
    // Passed as open even for a closed chain, whose last vertex already repeats the first.
    canvas.Stroke(b.points.data(), b.points.size(), false, LinePen(pass, pass.DrawnWidth(o.lineWidth), scale));
}

void CopyVertices(mmObject& dst, const mmObject& src) {
    dst.CopyCommonProperties(src);
    // Appends without clearing, so vertices dst already holds stay in front.
    dst.vertices.append(src.vertices.begin(), src.vertices.end());
}

void mmPolyline::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    DrawVertexChain(*this, canvas, pass, scale, originX, originY);
}

bool mmPolyline::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float, double originX, double originY) const {
    AppendVertexChain(*this, out, originX, originY);
    return true;
}
