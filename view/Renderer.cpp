#include "view/Renderer.h"

#include "render/DrawingColor.h"
#include "drawing/DrawingDatabase.h"
#include "entities/DrawPass.h"
#include "entities/LineTypeDraw.h"
#include "entities/WorkEstimate.h"
#include "platform/OffscreenContext.h"
#include "render/Canvas.h"
#include "render/GlCanvas.h"
#include "render/Affine2D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

struct Box {
    double x0, y0, x1, y1;
};

int RoundToInt(double v) {
    const float f = std::round(float(v));
    if (!(f > -2147483520.0f)) return std::numeric_limits<int>::min() / 2;
    if (!(f < 2147483520.0f)) return std::numeric_limits<int>::max() / 2;
    return int(f);
}

// The steps by which a drawing point's place in the image is rounded to the
// pixel the fit takes it to be in, kept from the first releases (which had
// OpenGL's single-precision matrices work it out), so that a fitted view,
// and the image, stay what they were: the translation with the half pixel
// added in single precision, and the image size to the unit square in
// single precision.
struct CornerSteps {
    double tx, ty, toUnitX, toUnitY;
};

CornerSteps Steps(const View& view) {
    return {view.tx, double(view.ty + ViewShiftY()), double(2.0f / float(view.width)),
            double(2.0f / float(view.height))};
}

// The pixel of a drawing point (x from the left, y from the top).
void Corner(const View& view, double x, double y, int& px, int& py) {
    const CornerSteps k = Steps(view);
    const double ex = double(view.scale) * (x - view.originX) + k.tx;
    const double ey = double(view.scale) * (y - view.originY) + k.ty;
    const double wx = (k.toUnitX * ex * 0.5 + 0.5) * view.width;
    const double wy = (k.toUnitY * ey * 0.5 + 0.5) * view.height;
    px = RoundToInt(wx);
    py = RoundToInt(view.height - wy);
}

// What a pass over the drawing draws with: faces, line patterns, the
// background, and for a sheet the model space its viewports show.
void SetUpPass(DrawPass& pass, const DrawingDatabase& db) {
    pass.faces = &db.faces;
    pass.background = db.backgroundValue;
    pass.linePatterns = &db.linePatterns;
    pass.pointStyle = db.pointStyle;
    pass.penEnds = db.penEnds;
    if (db.shownLayout >= 0) pass.modelSpace = &db.modelSpace;
    pass.paperLineTypeScale = db.paperLineTypeScale;
    pass.lineWeights = db.lineWeightsShown;
    pass.lineWeightScale = float(db.lineWeightScale);
    pass.cancel = db.cancel;
    // What each layer gives the entities on layer "0" of the blocks its
    // references place; outside references layer "0" gives its own.
    pass.layerLooks.reserve(db.layers.size());
    for (const auto& [number, layer] : db.layers)
        pass.layerLooks.push_back({number, LayerLook{int64_t(layer.rgb), layer.linePattern, layer.lineWidth}});
    if (const LayerRecord* zero = db.LayerNamed("0")) {
        pass.layerZero = zero->number;
        pass.byLayer = pass.LookOf(zero->number);
    }
}

bool Skipped(const mmObject& e) { return e.IsUnbounded(); }

// Classes whose extents are settled when they are read: the measuring step
// passes over them.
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
    case TypeCode::Mesh:
        return true;
    default:
        return false;
    }
}

// How a pass shares its work budget out among the entities it goes
// through (those `passed` keeps): each one's estimate and whether it fans
// out, worked out before the first is drawn, and the shares when the
// estimates together pass the budget.
class WorkPlan {
public:
    template <typename Passed>
    WorkPlan(DrawPass& pass, const std::vector<EntityPtr>& entities, uint64_t budget, Passed passed)
        : budget_(budget), estimates_(entities.size()), fans_(entities.size()) {
        WorkEstimate estimate(pass);
        for (size_t i = 0; i < entities.size(); ++i) {
            const mmObject* e = entities[i].get();
            if (!e || !passed(*e)) continue;
            estimates_[i] = estimate.Of(*e);
            fans_[i] = WorkEstimate::FansOut(*e);
        }
        shares_ = WorkShares(estimates_, fans_, budget);
        pass.workLimit = budget;
    }
    // Before entity i: an entity that fans out may spend its share (or the
    // rest of the budget); any other is counted by its estimate.
    void Start(size_t i, DrawPass& pass) const {
        if (!fans_[i]) {
            pass.work += estimates_[i];
            return;
        }
        pass.workLimit = shares_.empty() ? budget_ : std::min(budget_, pass.work + shares_[i]);
    }

private:
    uint64_t budget_;
    std::vector<uint64_t> estimates_;
    std::vector<bool> fans_;
    std::vector<uint64_t> shares_;
};

// The finished image: what OpenGL drew, read back into the rows, with what
// the canvas's line layer still holds laid over it; the padding at the end
// of each row zero.
bool ReadBack(OffscreenContext& context, GlCanvas& canvas, uint8_t* rows, size_t stride) {
    glFlush();
    if (!context.ReadBgr24(rows, stride)) return false;
    canvas.MergeInto(rows, stride);
    const size_t used = size_t(context.Width()) * 3;
    if (stride > used)
        for (int y = 0; y < context.Height(); ++y) std::memset(rows + size_t(y) * stride + used, 0, stride - used);
    return true;
}

// Entities that fill or clip through the stencil whenever they are drawn:
// a drawing that holds one gets its stencil at once. Others (texts, block
// references) may or may not, depending on what they come to draw.
bool FillsThroughStencil(const mmObject& e) { return e.type == TypeCode::Hatch || e.type == TypeCode::Wipeout; }

bool SurelyStencil(const DrawingDatabase& db) {
    for (const EntityPtr& e : db.entities)
        if (e && e->visible && FillsThroughStencil(*e)) return true;
    return false;
}

}  // namespace

ImagePoint View::Place(double x, double y) const {
    Affine2D m;
    m.f = ViewShiftY();
    m.Translate(tx, ty);
    m.Scale(scale, scale);
    const double rx = x - originX, ry = y - originY;
    return {m.X(rx, ry) + width * 0.5, m.Y(rx, ry) + height * 0.5};
}

bool RenderViewInto(const DrawingDatabase& db, const View& view, const ImageRows& rows,
                    std::vector<size_t>* cutShort) {
    const int W = view.width, H = view.height;
    const size_t stride = Bitmap::Stride(W, 24);
    uint8_t* out = rows(W, H, stride);
    if (!out) return false;

    // Without a stencil buffer first, unless the drawing surely needs one;
    // a canvas that meets a fill or clip without one stops the draw loop,
    // and the image is drawn again with it.
    bool stencil = SurelyStencil(db);
    for (;;) {
        if (db.Cancelled()) return false;
        std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(W, H, stencil);
        if (!context) return false;
        glViewport(0, 0, W, H);
        glDisable(GL_DEPTH_TEST);
        GlCanvas gl(W, H, 0.0f, ViewShiftY());
        glClearColor(db.backgroundRed, db.backgroundGreen, db.backgroundBlue, 0);
        glClear(GL_COLOR_BUFFER_BIT | (context->Stencil() ? GL_STENCIL_BUFFER_BIT : 0));
        std::vector<size_t> cut = DrawLoop(db, view, gl);
        if (db.Cancelled()) return false;  // the drawing was stopped: no image
        if (gl.Stopped()) {
            if (context->Stencil()) return false;
            stencil = true;
            continue;
        }
        if (cutShort) *cutShort = std::move(cut);
        return ReadBack(*context, gl, out, stride);
    }
}

std::unique_ptr<Bitmap> RenderView(const DrawingDatabase& db, const View& view, std::vector<size_t>* cutShort) {
    std::unique_ptr<Bitmap> bitmap(new (std::nothrow) Bitmap);
    if (!bitmap) return nullptr;
    const ImageRows rows = [&](int width, int height, size_t stride) -> uint8_t* {
        bitmap->width = width;
        bitmap->height = height;
        try {
            bitmap->bits.resize(stride * size_t(height));  // not filled: the read-back writes every byte
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return bitmap->bits.data();
    };
    if (!RenderViewInto(db, view, rows, cutShort)) return nullptr;
    return bitmap;
}

std::vector<size_t> DrawLoop(const DrawingDatabase& db, const View& view, Canvas& canvas) {
    canvas.PushMatrix();
    canvas.Translate(view.tx, view.ty);
    canvas.Scale(view.scale, view.scale);
    DrawPass pass(db.blocks, db.glyphs);
    SetUpPass(pass, db);
    pass.viewHeight = view.height;
    std::vector<size_t> cutShort;
    // A colour policy other than as-is sees every colour drawn.
    ColorPolicyCanvas plotted(canvas, db.colors);
    Canvas& target = db.colors == ColorPolicy::AsIs ? canvas : static_cast<Canvas&>(plotted);
    auto drawn = [](const mmObject& e) { return e.visible && !Skipped(e); };
    const WorkPlan plan(pass, db.entities, WorkBudget(uint64_t(view.width) * uint64_t(view.height), db.fileBytes),
                        drawn);
    for (size_t i = 0; i < db.entities.size() && !pass.Cancelled(); ++i) {
        const mmObject* e = db.entities[i].get();
        if (!e || !drawn(*e)) continue;
        const DrawColor c = EntityDrawColor(e->rgb, db.backgroundValue);
        target.Color(c.r, c.g, c.b);
        pass.cut = false;
        plan.Start(i, pass);
        DrawInLineType(*e, target, pass, view.scale, view.originX, view.originY);
        if (pass.cut) cutShort.push_back(i);
        if (canvas.Stopped()) break;
    }
    canvas.PopMatrix();
    return cutShort;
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

Extents MeasureDrawing(DrawingDatabase& db, uint64_t imagePixels) {
    // The entities that measure what they draw settle here, at one pixel per
    // unit and relative to the drawing's zero, sharing one pass's budgets.
    DrawPass pass(db.blocks, db.glyphs);
    SetUpPass(pass, db);
    db.cutShort.clear();
    auto settled = [](const mmObject& e) { return e.visible && !Skipped(e) && !DrawsOnlyGeometry(e); };
    const WorkPlan plan(pass, db.entities, WorkBudget(imagePixels, db.fileBytes), settled);
    for (size_t i = 0; i < db.entities.size() && !pass.Cancelled(); ++i) {
        mmObject* e = db.entities[i].get();
        if (!e || !settled(*e)) continue;
        pass.cut = false;
        plan.Start(i, pass);
        e->Settle(pass, 1.0f);
        if (pass.cut) db.cutShort.push_back(i);
    }

    Extents u{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const EntityPtr& ptr : db.entities) {
        const mmObject* e = ptr.get();
        // Entities the draw loop skips take no part in the frame either.
        if (!e || !e->visible || Skipped(*e)) continue;
        Grow(u, e->GetExtents(0, 0));
    }
    // A sheet is framed by its paper.
    if (db.hasSheetFrame) return db.sheetFrame;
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

View FitView(int W, int H, const Extents& frame, double fixedScale) {
    const Box box{frame.minX, frame.minY, frame.maxX, frame.maxY};
    View view;
    view.width = W;
    view.height = H;
    const double dx = std::fabs(box.x1 - box.x0), dy = std::fabs(box.y1 - box.y0);
    const double scale = dx > dy ? W / dx : H / dy;
    view.originX = (box.x0 + box.x1) / 2;
    view.originY = (box.y0 + box.y1) / 2;
    // The translation that brings the origin to its place, worked out in
    // double precision: the negated pan, the offsets (y counted downwards)
    // and the scaled origin.
    auto place = [&](double s, double offsetX, double offsetY, float panX, float panY) {
        view.scale = float(s);
        view.tx = float(double(view.scale) * view.originX - panX + offsetX);
        view.ty = float(double(view.scale) * view.originY - panY - offsetY);
    };

    // Where do the corners of the frame land, y counted downwards?
    place(scale, 0, 0, 0, 0);
    int px0, py0, px1, py1;
    Corner(view, box.x0, box.y0, px0, py0);
    Corner(view, box.x1, box.y1, px1, py1);

    // Fit: centre the frame, then zoom about the window centre (to the
    // fixed scale when one is given).
    const int hw = W / 2, hh = H / 2;
    const double offsetX = hw - (px0 + px1) / 2, offsetY = hh - (py0 + py1) / 2;
    place(scale, offsetX, offsetY, 0, 0);
    double factor = std::numeric_limits<double>::infinity();
    if (fixedScale > 0) {
        factor = fixedScale / scale;
    } else {
        if (py1 != py0) factor = std::min(factor, (2.0 * hh) / std::abs(py1 - py0));
        if (px1 != px0) factor = std::min(factor, (2.0 * hw) / std::abs(px1 - px0));
    }
    const double fitted = std::isfinite(factor) ? scale * factor : scale;
    // The drawing point at the window centre stays there.
    float panX = 0, panY = 0;
    if (view.scale != 0 && std::isfinite(view.scale)) {
        const CornerSteps k = Steps(view);
        const double cx = ((double(hw) / W * 2 - 1) / k.toUnitX - k.tx) / view.scale;
        const double cy = ((double(H - hh) / H * 2 - 1) / k.toUnitY - k.ty) / view.scale;
        const double d = fitted - scale;
        panX = float((cx + view.originX) * d);
        panY = float((cy + view.originY) * d);
    }
    place(fitted, offsetX, offsetY, panX, panY);
    return view;
}

bool FrameDrawing(DrawingDatabase& db, int w, int h, bool keepRatio, Extents& box, int& width, int& height) {
    // The measuring step's budget is that of the image asked for (a side
    // not given taken as the other, none as the default image).
    const uint64_t side = uint64_t(std::max(w, h) > 0 ? std::max(w, h) : 1460);
    const uint64_t pixels = w > 0 && h > 0 ? uint64_t(w) * uint64_t(h) : side * side;
    box = MeasureDrawing(db, pixels);
    const double aspect = (box.maxY - box.minY) / (box.maxX - box.minX);
    return ImageSize(w, h, keepRatio, aspect, width, height);
}

std::unique_ptr<Bitmap> RenderDrawing(DrawingDatabase& db, int w, int h, bool keepRatio) {
    Extents box{};
    int W = 0, H = 0;
    if (!FrameDrawing(db, w, h, keepRatio, box, W, H)) return nullptr;
    return RenderView(db, FitView(W, H, box), &db.cutShort);
}

bool RenderDrawingInto(DrawingDatabase& db, int w, int h, bool keepRatio, const ImageRows& rows) {
    Extents box{};
    int W = 0, H = 0;
    if (!FrameDrawing(db, w, h, keepRatio, box, W, H)) return false;
    return RenderViewInto(db, FitView(W, H, box), rows, &db.cutShort);
}
