#include "view/Renderer.h"

#include "render/DrawingColor.h"
#include "drawing/DrawingDatabase.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "platform/OffscreenContext.h"
#include "render/Canvas.h"
#include "render/GlCanvas.h"
#include "render/ViewMath.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// OpenGL's glTranslatef and glScalef on a single-precision matrix.
void TranslateF(Matrix4& mat, float x, float y) {
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = float(mat.m[i]);
    for (int r = 0; r < 4; ++r) m[12 + r] = m[r] * x + m[4 + r] * y + m[12 + r];
    for (int i = 0; i < 16; ++i) mat.m[i] = m[i];
}

void ScaleF(Matrix4& mat, float sx, float sy) {
    for (int r = 0; r < 4; ++r) {
        mat.m[r] = float(float(mat.m[r]) * sx);
        mat.m[4 + r] = float(float(mat.m[4 + r]) * sy);
    }
}

// The model-view matrix starts half a pixel up (rows of pixel centres).
constexpr float kViewShiftY = ViewShiftY();

struct Box {
    double x0, y0, x1, y1;
};

int RoundToInt(double v) {
    const float f = std::round(float(v));
    if (!(f > -2147483520.0f)) return std::numeric_limits<int>::min() / 2;
    if (!(f < 2147483520.0f)) return std::numeric_limits<int>::max() / 2;
    return int(f);
}

// A drawing point to window coordinates, y growing downwards.
void ProjectCorner(const ViewTransform& view, double x, double y, int& px, int& py) {
    const ViewTransform& s = view;
    double wx = 0, wy = 0, wz = 0;
    ProjectPoint(x - view.originX, y - view.originY, 0, s.savedModelView, s.projection, s.viewport, wx, wy, wz);
    px = RoundToInt(wx);
    py = RoundToInt(s.viewport[3] - wy);
}

bool Skipped(const mmObject& e) { return e.IsUnbounded(); }

// Classes whose drawing only emits geometry: drawing them without a context
// changes nothing, so the measuring pass passes over them.
bool DrawsOnlyGeometry(const mmObject& e) {
    switch (e.type) {
    case TypeCode::Line:
    case TypeCode::Polyline:
    case TypeCode::Point:
    case TypeCode::Circle:
    case TypeCode::Arc:
    case TypeCode::Ellipse:
    case TypeCode::Solid:
    case TypeCode::Ray:
        return true;
    default:
        return false;
    }
}

// The finished image: what OpenGL drew, read back, with what the canvas's
// line layer still holds laid over it.
bool ReadBack(OffscreenContext& context, GlCanvas& canvas, Bitmap& bitmap) {
    glFlush();
    if (!context.ReadBgr24(bitmap.bits.data(), bitmap.Stride())) return false;
    canvas.MergeInto(bitmap.bits.data(), bitmap.Stride());
    return true;
}

std::unique_ptr<Bitmap> RenderImage(DrawingDatabase& db, int W, int H, const Extents& box) {
    std::unique_ptr<Bitmap> bitmap(new (std::nothrow) Bitmap);
    if (!bitmap) return nullptr;
    bitmap->width = W;
    bitmap->height = H;
    try {
        bitmap->bits.assign(bitmap->Stride() * size_t(H), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(W, H);
    if (!context) return nullptr;

    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, W, H);
    glDisable(GL_DEPTH_TEST);

    FitView(db, W, H, box);

    GlCanvas gl(W, H, 0.0f, kViewShiftY);
    glClearColor(db.backgroundRed, db.backgroundGreen, db.backgroundBlue, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    DrawLoop(db, gl, true);

    const bool read = ReadBack(*context, gl, *bitmap);
    context.reset();
    if (!read) return nullptr;
    return bitmap;
}

}  // namespace

void DrawLoop(DrawingDatabase& db, Canvas& canvas, bool everyEntity) {
    ViewTransform& view = db.view;
    ViewTransform& s = view;

    // The view is: translate by the negated pan, translate by the offsets
    // (y counted downwards), scale. Entities are drawn relative to the view's
    // origin, so the translation that brings the origin to its place is
    // worked out here in double precision and applied as one.
    const float scale = float(view.scale);
    const float tx = float(double(scale) * view.originX - view.panX + view.offsetX);
    const float ty = float(double(scale) * view.originY - view.panY - view.offsetY);
    canvas.PushMatrix();
    canvas.Translate(tx, ty);
    canvas.Scale(scale, scale);
    Matrix4 mv = s.baseModelView;
    TranslateF(mv, tx, ty);
    ScaleF(mv, scale, scale);
    s.savedModelView = mv;

    if (!view.setupOnly) {
        DrawPass pass(db.blocks, db.glyphs);
        pass.background = db.backgroundValue;
        pass.linePatterns = &db.linePatterns;
        for (const EntityPtr& ptr : db.entities) {
            mmObject* e = ptr.get();
            if (!e || Skipped(*e)) continue;
            if (!everyEntity && DrawsOnlyGeometry(*e)) continue;
            const DrawColor c = EntityDrawColor(e->rgb, db.backgroundValue);
            if (e->visible) {
                canvas.Color(c.r, c.g, c.b);
                DrawInLineType(*e, canvas, pass, scale, view.originX, view.originY);
            }
        }
    }
    canvas.PopMatrix();
}

bool ImageSize(int w, int h, bool keepRatio, double a, int& width, int& height) {
    double W, H;
    if (w == 0 && h == 0) {
        W = 1460;
        H = 1460 * a;
    } else if (w == 0) {
        H = h;
        W = h / a;
    } else if (h == 0) {
        W = w;
        H = w * a;
    } else if (!keepRatio) {
        W = w;
        H = h;
    } else if (a > 1) {
        H = h;
        W = h / a;
    } else {
        W = w;
        H = w * a;
    }
    // Truncate as an integer conversion does; refuse what no context can hold.
    if (!(W >= 1 && H >= 1)) return false;
    const double maxSide = OffscreenContext::MaxSide();
    if (W >= maxSide + 1 || H >= maxSide + 1) return false;
    width = int(W);
    height = int(H);
    return (long long)width * height <= kMaxImagePixels;
}

Extents MeasureDrawing(DrawingDatabase& db) {

    // First pass: no context is current; entities that measure themselves
    // while drawing (block references, texts) do so here.
    db.view.setupOnly = false;
    NullCanvas none;
    DrawLoop(db, none, false);

    Extents u{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const EntityPtr& ptr : db.entities) {
        const mmObject* e = ptr.get();
        // Entities the draw loop skips take no part in the frame either.
        if (!e || !e->visible || Skipped(*e)) continue;
        const Extents x = e->GetExtents(0, 0);
        u.minX = std::min(u.minX, x.minX);
        u.minY = std::min(u.minY, x.minY);
        u.maxX = std::max(u.maxX, x.maxX);
        u.maxY = std::max(u.maxY, x.maxY);
    }
    if (!(u.maxX - u.minX <= 9999999999.0) || !(u.maxY - u.minY <= 9999999999.0) || u.maxX < u.minX ||
        u.maxY < u.minY) {
        u = {-0.1, -0.1, 0.1, 0.1};  // nothing to measure
    } else if (u.maxX == u.minX && u.maxY == u.minY) {
        // A drawing of one point has no size to frame: frame the default box around it.
        u = {u.minX - 0.1, u.minY - 0.1, u.maxX + 0.1, u.maxY + 0.1};
    }

    const double m = 0.05 * std::max(u.maxX - u.minX, u.maxY - u.minY);
    return {u.minX - m, u.minY - m, u.maxX + m, u.maxY + m};
}

bool FrameDrawing(DrawingDatabase& db, int w, int h, bool keepRatio, Extents& box, int& width, int& height) {
    box = MeasureDrawing(db);
    const double aspect = (box.maxY - box.minY) / (box.maxX - box.minX);
    return ImageSize(w, h, keepRatio, aspect, width, height);
}

void FitView(DrawingDatabase& db, int W, int H, const Extents& frame, double fixedScale) {
    const Box box{frame.minX, frame.minY, frame.maxX, frame.maxY};
    ViewTransform& view = db.view;
    ViewTransform& s = view;
    view.width = W;
    view.height = H;
    const double left = -W * 0.5, right = W * 0.5, bottom = -H * 0.5, top = H * 0.5;
    s.projection = OrthoMatrix(left, right, bottom, top, 0, 1);
    s.baseModelView = Matrix4::Identity();
    TranslateF(s.baseModelView, 0, kViewShiftY);
    s.viewport[0] = 0;
    s.viewport[1] = 0;
    s.viewport[2] = W;
    s.viewport[3] = H;

    const double dx = std::fabs(box.x1 - box.x0), dy = std::fabs(box.y1 - box.y0);
    view.scale = dx > dy ? W / dx : H / dy;
    view.originX = (box.x0 + box.x1) / 2;
    view.originY = (box.y0 + box.y1) / 2;

    NullCanvas none;

    // Setup-only pass: where do the corners of the frame land?
    view.setupOnly = true;
    DrawLoop(db, none, true);
    int px0, py0, px1, py1;
    ProjectCorner(view, box.x0, box.y0, px0, py0);
    ProjectCorner(view, box.x1, box.y1, px1, py1);

    // Fit: centre the frame, then zoom about the window centre (to the
    // fixed scale when one is given).
    const int hw = W / 2, hh = H / 2;
    view.offsetX += hw - (px0 + px1) / 2;
    view.offsetY += hh - (py0 + py1) / 2;
    DrawLoop(db, none, true);
    const double oldScale = view.scale;
    double factor = std::numeric_limits<double>::infinity();
    if (fixedScale > 0) {
        factor = fixedScale / view.scale;
    } else {
        if (py1 != py0) factor = std::min(factor, (2.0 * hh) / std::abs(py1 - py0));
        if (px1 != px0) factor = std::min(factor, (2.0 * hw) / std::abs(px1 - px0));
    }
    if (std::isfinite(factor)) view.scale *= factor;
    double cx = 0, cy = 0, cz = 0;
    if (UnprojectPoint(hw, H - hh, 1.0, s.savedModelView, s.projection, s.viewport, cx, cy, cz)) {
        const double d = view.scale - oldScale;
        view.panX = float(view.panX + (cx + view.originX) * d);
        view.panY = float(view.panY + (cy + view.originY) * d);
    }
    view.setupOnly = false;
}

std::unique_ptr<Bitmap> RenderDrawing(DrawingDatabase& db, int w, int h, bool keepRatio) {
    Extents box{};
    int W = 0, H = 0;
    if (!FrameDrawing(db, w, h, keepRatio, box, W, H)) return nullptr;
    std::unique_ptr<Bitmap> bitmap = RenderImage(db, W, H, box);
    db.view.setupOnly = false;
    return bitmap;
}
