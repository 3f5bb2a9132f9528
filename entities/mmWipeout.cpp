/*
 * Covers what was drawn earlier by filling a polygon of at least three vertices, built in the
 * pass's shared shape buffer.
 */
#include "entities/mmWipeout.h"

#include "entities/DrawPass.h"
#include "render/Canvas.h"

bool mmWipeout::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float, double originX, double originY) const {
    // Too few vertices append nothing but still return true.
    if (vertices.size() < 3) return true;
    for (const Vertex2& v : vertices) out.push_back({float(v.x - originX), float(v.y - originY)});
    return true;
}

void mmWipeout::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.size() < 3) return;
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    AppendOutline(b.points, pass, scale, originX, originY);
    // Closed after the points are in, because Fill reads the contour ends along with them.
    b.Close();
    canvas.Color(fillRed, fillGreen, fillBlue);
    canvas.Fill(b.points.data(), b.ends.data(), b.ends.size(), FillRule::EvenOdd);
}
