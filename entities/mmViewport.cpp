#include "entities/mmViewport.h"

#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "render/Canvas.h"

bool mmViewport::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float, double originX, double originY) const {
    if (vertices.empty()) return true;
    for (const Vertex2& v : vertices) out.push_back({float(v.x - originX), float(v.y - originY)});
    out.push_back({float(vertices[0].x - originX), float(vertices[0].y - originY)});
    return true;
}

void mmViewport::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.empty()) return;
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    AppendOutline(b.points, pass, scale, originX, originY);
    canvas.Stroke(b.points.data(), b.points.size(), false, LinePen(pass, float(lineWidth), scale));
}
