/*
 * Draws circles from one shared table of sines and cosines in 6 degree steps, skipping entries
 * when fewer segments will do. Emit either strokes the ring built by AppendRing or fills a band
 * between two radii. Both take the centre and radius as arguments, so they work without an
 * mmCircle object; Draw and AppendOutline only pass on the object's fields.
 */
#include "entities/mmCircle.h"

#include "entities/BandPieces.h"
#include "entities/CurveSegments.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "entities/mmArc.h"
#include "entities/mmPolyline.h"
#include "render/Canvas.h"
#include "render/Angles.h"

#include <cmath>

namespace {

// 61 entries for 60 steps: the last repeats the first angle a full turn on, up to rounding.
struct CircleTable {
    float sine[61];
    float cosine[61];
    CircleTable() {
        for (int i = 0; i <= 60; ++i) {
            float a = float(i * 2 * kPi / 60);
            sine[i] = std::sin(a);
            cosine[i] = std::cos(a);
        }
    }
};

// Built on the first call and shared from then on; C++ makes the initialisation of a local static
// thread-safe.
const CircleTable& Table() {
    static const CircleTable table;
    return table;
}

// Steps through the 60 of the table a circle is drawn with: the fewest of
// the counts that divide 60 that still keep the curve within its tolerance
// (4 for a dot).
int TableStride(double radius, float scale) {
    // If 13 segments are needed, 15 is the first count that suffices and the stride is 4. Above
    // 30, every entry is used.
    const int needed = CurveSegments(radius, scale, 2 * kPi, 60);
    for (int count : {4, 5, 6, 10, 12, 15, 20, 30})
        if (count >= needed) return 60 / count;
    return 1;
}

}  // namespace

// Sine goes to x and cosine to y, so the ring starts at the top and runs clockwise with y up.
void mmCircle::AppendRing(std::vector<CanvasPoint>& out, double centerX, double centerY, double radius, float scale,
                          double originX, double originY) {
    const CircleTable& t = Table();
    const float cx = float(centerX - originX);
    const float cy = float(centerY - originY);
    const float r = float(radius);
    const int stride = TableStride(radius, scale);
    // The stride divides 60, so the loop lands exactly on the last entry.
    for (int i = 0; i <= 60; i += stride) out.push_back({t.sine[i] * r + cx, t.cosine[i] * r + cy});
    // Repeats the top point exactly, as the sine of the rounded full turn is not quite 0 and would
    // leave the ring slightly open.
    out.push_back({cx, cy + r});
}

// Overwrites pass.shape, so points a caller still needs must not be kept there.
void mmCircle::Emit(Canvas& canvas, DrawPass& pass, double centerX, double centerY, double radius,
                    uint32_t lineWidth, float scale, double originX, double originY) {
    DrawPass::ShapeBuffer& b = pass.shape;
    b.Clear();
    const float width = pass.DrawnWidth(lineWidth);
    // Thin, or dashed at any width: the curve stroked in the line pen (the
    // canvas draws wide dashes square to the curve); solid and wide: a band.
    if (width <= 1 || pass.dashPattern) {
        AppendRing(b.points, centerX, centerY, radius, scale, originX, originY);
        canvas.Stroke(b.points.data(), b.points.size(), false, LinePen(pass, width, scale));
        return;
    }

    const CircleTable& t = Table();
    const float cx = float(centerX - originX);
    const float cy = float(centerY - originY);
    const float r = float(radius);
    const double h = double(width / scale) * 0.5;
    const float outer = float(r + h);
    const float inner = float(r - h);
    BandPieces band(b);
    // The stride comes from the outer edge and is used for both, which keeps each pair on one
    // radius.
    const int stride = TableStride(outer, scale);
    for (int i = 0; i <= 60; i += stride)
        band.Pair({t.sine[i] * outer + cx, t.cosine[i] * outer + cy},
                  {t.sine[i] * inner + cx, t.cosine[i] * inner + cy});
    // Closes the band on the exact top, for the same reason as in AppendRing.
    band.Pair({cx, float(cy + r + h)}, {cx, float(cy + r - h)});
    canvas.Fill(b.points.data(), b.ends.data(), b.ends.size(), FillRule::Pieces);
}

void mmCircle::Draw(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    if (vertices.empty()) return;
    Emit(canvas, pass, vertices[0].x, vertices[0].y, radius, lineWidth, scale, originX, originY);
}

// Adds to what out already holds; without a centre it adds nothing and still returns true.
bool mmCircle::AppendOutline(std::vector<CanvasPoint>& out, DrawPass&, float scale, double originX, double originY) const {
    if (vertices.empty()) return true;
    AppendRing(out, vertices[0].x, vertices[0].y, radius, scale, originX, originY);
    return true;
}

// The box is that of the curve itself: line width is not added.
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
