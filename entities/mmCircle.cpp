#include "entities/mmCircle.h"

#include "entities/CurveSegments.h"
#include "entities/mmArc.h"
#include "entities/mmPolyline.h"
#include "render/Canvas.h"

#include <cmath>

namespace {

struct CircleTable {
    float sine[61];
    float cosine[61];
    CircleTable() {
        for (int i = 0; i <= 60; ++i) {
            float a = float(i * 6.283185307179586 / 60);
            sine[i] = std::sin(a);
            cosine[i] = std::cos(a);
        }
    }
};

const CircleTable& Table() {
    static const CircleTable table;
    return table;
}

// Steps through the 60 of the table a circle is drawn with: the fewest of
// the counts that divide 60 that still keep the curve within its tolerance
// (4 for a dot).
int TableStride(double radius, float scale) {
    const int needed = CurveSegments(radius, scale, 6.283185307179586, 60);
    for (int count : {4, 5, 6, 10, 12, 15, 20, 30})
        if (count >= needed) return 60 / count;
    return 1;
}

}  // namespace

void mmCircle::Emit(Canvas& canvas, double centerX, double centerY, double radius, uint32_t lineWidth,
                    float scale, unsigned primitive, double originX, double originY) {
    const CircleTable& t = Table();
    const float cx = float(centerX - originX);
    const float cy = float(centerY - originY);
    const float r = float(radius);

    if (lineWidth == 1 || primitive == prim::TriangleFan) {
        const bool ownPrimitive = primitive != prim::TriangleFan;
        if (ownPrimitive) {
            canvas.LineWidth(1.0f);
            canvas.Begin(primitive);
        }
        const int stride = TableStride(radius, scale);
        for (int i = 0; i <= 60; i += stride) canvas.Vertex(t.sine[i] * r + cx, t.cosine[i] * r + cy);
        canvas.Vertex(cx, cy + r);
        if (ownPrimitive) canvas.End();
        return;
    }

    const double h = double(float(lineWidth) / scale) * 0.5;
    const float outer = float(r + h);
    const float inner = float(r - h);
    canvas.Begin(prim::QuadStrip);
    const int stride = TableStride(outer, scale);
    for (int i = 0; i <= 60; i += stride) {
        canvas.Vertex(t.sine[i] * outer + cx, t.cosine[i] * outer + cy);
        canvas.Vertex(t.sine[i] * inner + cx, t.cosine[i] * inner + cy);
    }
    canvas.Vertex(cx, float(cy + r + h));
    canvas.Vertex(cx, float(cy + r - h));
    canvas.End();
}

void mmCircle::Draw(Canvas& canvas, DrawPass&, float scale, unsigned primitive,
                    double originX, double originY) {
    if (vertices.empty()) return;
    Emit(canvas, vertices[0].x, vertices[0].y, radius, lineWidth, scale, primitive, originX, originY);
}

void mmCircle::UpdateExtents() {
    if (vertices.empty()) {
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }
    const double cx = vertices[0].x, cy = vertices[0].y;
    extents = {cx - radius, cy - radius, cx + radius, cy + radius};
}

void mmCircle::SetRadius(double r) {
    radius = r;
    UpdateExtents();
}
