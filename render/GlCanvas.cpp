#include "render/GlCanvas.h"

#include "render/WideStroke.h"

#include "render/LinePattern.h"
#include "render/DashSplitter.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr size_t kMaxSkipped = 32;
}

GlCanvas::GlCanvas() {
    skipped_.reserve(kMaxSkipped);
    kept_.reserve(kMaxKept);
}

GlCanvas::GlCanvas(int width, int height, float tx, float ty) : GlCanvas() {
    halfWidth_ = width * 0.5;
    halfHeight_ = height * 0.5;
    m_.e = tx;
    m_.f = ty;
    if (width > 0 && height > 0 && (long long)width * height <= kMaxLayerPixels) {
        layer_.reset(new (std::nothrow) LineLayer);
        if (layer_ && !layer_->Init(width, height)) layer_.reset();
    }
}

GlCanvas::Point GlCanvas::Make(float x, float y) const {
    return {x, y, m_.X(x, y) + halfWidth_, m_.Y(x, y) + halfHeight_};
}

bool GlCanvas::LayerUsable() const { return layer_ && !stencil_ && !layer_->Spent(); }

void GlCanvas::Interrupt(double x0, double y0, double x1, double y1) {
    if (!layer_ || !layer_->Dirty()) return;
    // What cannot be placed is taken as the whole image.
    const double w = halfWidth_ * 2, h = halfHeight_ * 2;
    if (!(x0 <= x1 && y0 <= y1)) {
        x0 = y0 = 0;
        x1 = w;
        y1 = h;
    }
    auto clamp = [](double v, double hi) { return int(std::floor(v < -1 ? -1 : v > hi ? hi : v)); };
    // The stencil test of a clip would also hold back (and change the
    // stencil under) the uploaded pixels.
    if (stencil_) glDisable(GL_STENCIL_TEST);
    layer_->FlushToGl(clamp(x0, w), clamp(y0, h), clamp(x1, w), clamp(y1, h));
    if (stencil_) glEnable(GL_STENCIL_TEST);
}

void GlCanvas::InterruptAll() { Interrupt(1, 1, 0, 0); }

void GlCanvas::Flush() { InterruptAll(); }

void GlCanvas::MergeInto(uint8_t* bgr, size_t stride) {
    if (layer_) layer_->MergeInto(bgr, stride);
}

void GlCanvas::Emit(const Point& p) {
    if (!keep_) {
        glVertex2f(p.x, p.y);
        return;
    }
    if (kept_.size() == kMaxKept || !std::isfinite(p.wx) || !std::isfinite(p.wy)) {
        Release();
        glVertex2f(p.x, p.y);
        return;
    }
    if (kept_.empty()) {
        minX_ = maxX_ = p.wx;
        minY_ = maxY_ = p.wy;
    } else {
        minX_ = std::min(minX_, p.wx);
        maxX_ = std::max(maxX_, p.wx);
        minY_ = std::min(minY_, p.wy);
        maxY_ = std::max(maxY_, p.wy);
    }
    kept_.push_back(p);
}

void GlCanvas::Release() {
    if (!keep_) return;
    keep_ = false;
    InterruptAll();
    glBegin(GLenum(primitive_));
    for (const Point& p : kept_) glVertex2f(p.x, p.y);
    kept_.clear();
}

uint64_t GlCanvas::FillBudget() const {
    const uint64_t image = uint64_t(2 * halfWidth_) * uint64_t(2 * halfHeight_);
    return std::max(kMinFillPixels, kFillImageAreas * image);
}

void GlCanvas::Queued(uint64_t pixels, uint64_t vertices) {
    queuedPixels_ += pixels;
    queuedVertices_ += vertices;
    if (queuedPixels_ >= kFlushPixels || queuedVertices_ >= kFlushVertices) {
        glFlush();
        queuedPixels_ = 0;
        queuedVertices_ = 0;
    }
}

// Whether the segment from..to passes within the tolerance of every point
// left out since `from`, and of `last_`.
bool GlCanvas::Covers(const Point& from, const Point& to) const {
    const double dx = to.wx - from.wx, dy = to.wy - from.wy;
    const double len2 = dx * dx + dy * dy;
    const double tol2 = kTolerance * kTolerance;
    auto near = [&](const Point& p) {
        const double px = p.wx - from.wx, py = p.wy - from.wy;
        double t = len2 > 0 ? (px * dx + py * dy) / len2 : 0;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const double ex = px - t * dx, ey = py - t * dy;
        return ex * ex + ey * ey <= tol2;
    };
    if (!near(last_)) return false;
    for (const Point& p : skipped_)
        if (!near(p)) return false;
    return true;
}

bool GlCanvas::ForLayer(unsigned primitive) const {
    const bool line = primitive == GL_LINE_STRIP || primitive == GL_LINES || primitive == GL_LINE_LOOP;
    // Quads outside a fill are the glyph boxes of texts too small for their
    // outlines: a few pixels each, filled in the layer rather than handed
    // to OpenGL one by one.
    return LayerUsable() && ((line && lineWidth_ == 1.0f) || (primitive == GL_POINTS && pointSize_ == 1.0f) ||
                             primitive == GL_QUADS);
}

void GlCanvas::Open(unsigned primitive, bool layer) {
    primitive_ = primitive;
    received_ = 0;
    emitted_ = 0;
    skipped_.clear();
    if (layer) {
        path_ = Path::Layer;
        return;
    }
    path_ = primitive == GL_LINE_STRIP ? Path::GlThinned : Path::Gl;
    keep_ = layer_ && layer_->Dirty();
    kept_.clear();
    if (!keep_) glBegin(GLenum(primitive));
}

void GlCanvas::LayerVertex(const Point& p) {
    const size_t n = received_++;
    switch (primitive_) {
    case GL_POINTS:
        layer_->Point(p.wx, p.wy);
        return;
    case GL_LINES:
        if (n % 2 == 1) layer_->Segment(anchor_.wx, anchor_.wy, p.wx, p.wy);
        break;
    case GL_QUADS:
        quad_[n % 4] = p;
        if (n % 4 == 3) {
            layer_->Triangle(quad_[0].wx, quad_[0].wy, quad_[1].wx, quad_[1].wy, quad_[2].wx, quad_[2].wy);
            layer_->Triangle(quad_[0].wx, quad_[0].wy, quad_[2].wx, quad_[2].wy, quad_[3].wx, quad_[3].wy);
        }
        return;
    default:  // strips and loops
        if (n == 0)
            first_ = p;
        else
            layer_->Segment(anchor_.wx, anchor_.wy, p.wx, p.wy);
    }
    anchor_ = p;
}

void GlCanvas::Put(float x, float y) {
    if (path_ == Path::Gl) {
        ++received_;
        if (keep_) {
            Emit(Make(x, y));
        } else {
            glVertex2f(x, y);
        }
        return;
    }
    const Point q = Make(x, y);
    if (path_ == Path::Layer) {
        LayerVertex(q);
        return;
    }
    if (received_++ == 0) {
        anchor_ = q;
        Emit(q);
        emitted_ = 1;
        return;
    }
    if (received_ == 2) {
        last_ = q;
        return;
    }
    if (skipped_.size() < kMaxSkipped && Covers(anchor_, q)) {
        skipped_.push_back(last_);
    } else {
        Emit(last_);
        ++emitted_;
        anchor_ = last_;
        skipped_.clear();
    }
    last_ = q;
}

void GlCanvas::Close() {
    if (path_ == Path::Layer) {
        if (primitive_ == GL_LINE_LOOP && received_ > 1)
            layer_->Segment(anchor_.wx, anchor_.wy, first_.wx, first_.wy);
        path_ = Path::Gl;
        return;
    }
    if (path_ == Path::GlThinned && received_ >= 2) {
        // A small closed outline may have thinned down to a segment too short
        // to show: keep its farthest point so that it still leaves its dot.
        if (emitted_ == 1 && !skipped_.empty()) {
            const double dx = last_.wx - anchor_.wx, dy = last_.wy - anchor_.wy;
            if (dx * dx + dy * dy < 1.0) {
                const Point* far = &skipped_[0];
                double best = -1;
                for (const Point& p : skipped_) {
                    const double ex = p.wx - anchor_.wx, ey = p.wy - anchor_.wy;
                    if (ex * ex + ey * ey > best) {
                        best = ex * ex + ey * ey;
                        far = &p;
                    }
                }
                Emit(*far);
            }
        }
        Emit(last_);
    }
    path_ = Path::Gl;
    if (keep_) {
        // Lines and points reach half their width beyond their vertices; a
        // pixel more covers rounding.
        const double reach = 1.0 + 0.5 * std::max(double(lineWidth_), double(pointSize_));
        keep_ = false;
        if (!kept_.empty()) Interrupt(minX_ - reach, minY_ - reach, maxX_ + reach, maxY_ + reach);
        glBegin(GLenum(primitive_));
        for (const Point& p : kept_) glVertex2f(p.x, p.y);
        kept_.clear();
    }
    glEnd();
    Queued(0, received_);  // after glEnd: a flush may not come inside a primitive
}

void GlCanvas::Color(float r, float g, float b) {
    r_ = r;
    g_ = g;
    b_ = b;
    if (layer_) layer_->SetColor(r, g, b);
    glColor3f(r, g, b);
}

void GlCanvas::PushMatrix() {
    stack_.push_back(m_);
    glPushMatrix();
}

void GlCanvas::PopMatrix() {
    if (!stack_.empty()) {
        m_ = stack_.back();
        stack_.pop_back();
    }
    glPopMatrix();
}

void GlCanvas::Translate(float x, float y) {
    m_.Translate(x, y);
    glTranslatef(x, y, 0.0f);
}

void GlCanvas::Rotate(float degrees) {
    m_.Rotate(degrees);
    glRotatef(degrees, 0.0f, 0.0f, 1.0f);
}

void GlCanvas::Scale(float sx, float sy) {
    m_.Scale(sx, sy);
    glScalef(sx, sy, 1.0f);
}

void GlCanvas::SetLineWidth(float width) {
    if (width == lineWidth_) return;
    lineWidth_ = width;
    glLineWidth(width);
}

void GlCanvas::SetPointSize(float size) {
    if (size == pointSize_) return;
    pointSize_ = size;
    glPointSize(size);
}

void GlCanvas::Polyline(unsigned primitive, const CanvasPoint* p, size_t n) {
    Open(primitive, ForLayer(primitive));
    for (size_t k = 0; k < n; ++k) Put(p[k].x, p[k].y);
    Close();
}

void GlCanvas::Stroke(const CanvasPoint* p, const size_t* ends, size_t count, bool closed, const Pen& pen) {
    if (pen.width >= 2) {
        StrokeWide(p, ends, count, closed, pen);
        return;
    }
    SetLineWidth(pen.width);
    if (clipDrops_) return;
    size_t from = 0;
    if (pen.pattern && !pen.pattern->elements.empty()) {
        DashSplitter splitter(*pen.pattern, pen.patternPixels, pen.width);
        for (size_t i = 0; i < count; ++i) {
            dashes_.clear();
            splitter.Split(p + from, ends[i] - from, closed, dashes_);
            if (!dashes_.empty()) Polyline(GL_LINES, dashes_.data(), dashes_.size());
            from = ends[i];
        }
        return;
    }
    const unsigned primitive = closed ? GL_LINE_LOOP : GL_LINE_STRIP;
    for (size_t i = 0; i < count; ++i) {
        if (ends[i] > from) Polyline(primitive, p + from, ends[i] - from);
        from = ends[i];
    }
}

void GlCanvas::StrokeWide(const CanvasPoint* p, const size_t* ends, size_t count, bool closed, const Pen& pen) {
    if (clipDrops_) return;
    const bool dashed = pen.pattern && !pen.pattern->elements.empty();
    // Dashes end square at their ends, whatever the pen's caps.
    const WideStroke wide(m_, pen.width, dashed ? LineCap::Butt : pen.cap);
    if (!wide.Usable()) return;
    widePoints_.clear();
    wideEnds_.clear();
    size_t from = 0;
    std::unique_ptr<DashSplitter> splitter;
    if (dashed) splitter.reset(new DashSplitter(*pen.pattern, pen.patternPixels, pen.width));
    for (size_t i = 0; i < count; ++i) {
        if (ends[i] > from) {
            if (splitter) {
                dashes_.clear();
                splitter->Split(p + from, ends[i] - from, closed, dashes_);
                for (size_t k = 0; k + 1 < dashes_.size(); k += 2)
                    wide.Append(&dashes_[k], 2, false, widePoints_, wideEnds_);
            } else {
                wide.Append(p + from, ends[i] - from, closed, widePoints_, wideEnds_);
            }
        }
        from = ends[i];
    }
    if (!wideEnds_.empty()) Fill(widePoints_.data(), wideEnds_.data(), wideEnds_.size(), FillRule::Pieces);
}

GlCanvas::Cover GlCanvas::CoverOf(const CanvasPoint* p, size_t n) const {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t k = 0; k < n; ++k) {
        minX = std::min(minX, p[k].x);
        minY = std::min(minY, p[k].y);
        maxX = std::max(maxX, p[k].x);
        maxY = std::max(maxY, p[k].y);
    }
    const float margin = std::max(maxX - minX, maxY - minY) / 64 + 1e-6f;
    Cover c{minX - margin, minY - margin, maxX + margin, maxY + margin};
    // The cover's box on the image.
    for (const Point& q : {Make(c.x0, c.y0), Make(c.x1, c.y0), Make(c.x1, c.y1), Make(c.x0, c.y1)}) {
        c.placed = c.placed && std::isfinite(q.wx) && std::isfinite(q.wy);
        c.wx0 = std::min(c.wx0, q.wx);
        c.wy0 = std::min(c.wy0, q.wy);
        c.wx1 = std::max(c.wx1, q.wx);
        c.wy1 = std::max(c.wy1, q.wy);
    }
    const double w = std::min(c.wx1, 2 * halfWidth_) - std::max(c.wx0, 0.0);
    const double h = std::min(c.wy1, 2 * halfHeight_) - std::max(c.wy0, 0.0);
    c.pixels = w > 0 && h > 0 ? uint64_t(std::ceil(w) * std::ceil(h)) : 0;
    return c;
}

bool GlCanvas::Refuse() {
    if (fillPixels_ < FillBudget()) return false;
    ++refusedFills_;
    return true;
}

void GlCanvas::InterruptUnder(const Cover& c) {
    if (!layer_ || !layer_->Dirty()) return;
    if (!c.placed) {
        InterruptAll();
        return;
    }
    // A pixel beyond what the quad's corners reach covers rounding.
    const double reach = 1.0 + 0.5 * std::max(double(lineWidth_), double(pointSize_));
    Interrupt(c.wx0 - reach, c.wy0 - reach, c.wx1 + reach, c.wy1 + reach);
}

void GlCanvas::InvertLoops(const CanvasPoint* p, const size_t* ends, size_t count) {
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_NEVER, 0, 1);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t to = ends[i];
        if (to >= from + 3) {
            glBegin(GL_TRIANGLE_FAN);
            for (size_t k = from; k < to; ++k) glVertex2f(p[k].x, p[k].y);
            glEnd();
            Queued(0, to - from);  // after glEnd: a flush may not come inside a primitive
        }
        from = to;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlCanvas::CoverQuad(const Cover& c) {
    glBegin(GL_QUADS);
    glVertex2f(c.x0, c.y0);
    glVertex2f(c.x1, c.y0);
    glVertex2f(c.x1, c.y1);
    glVertex2f(c.x0, c.y1);
    glEnd();
}

void GlCanvas::Outlines(const CanvasPoint* p, const size_t* ends, size_t count) {
    SetLineWidth(1);
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        if (ends[i] > from) Polyline(GL_LINE_LOOP, p + from, ends[i] - from);
        from = ends[i];
    }
}

void GlCanvas::Fill(const CanvasPoint* p, const size_t* ends, size_t count, FillRule rule) {
    if (count == 0 || ends[count - 1] == 0) return;
    if (rule == FillRule::Pieces) {
        // Quads together (into the layer when it takes them), then triangles
        // together, then each larger piece as a fan.
        for (size_t corners : {size_t(4), size_t(3)}) {
            const unsigned primitive = corners == 4 ? GL_QUADS : GL_TRIANGLES;
            bool open = false;
            size_t from = 0;
            for (size_t i = 0; i < count; ++i) {
                if (ends[i] - from == corners) {
                    if (!open) Open(primitive, ForLayer(primitive));
                    open = true;
                    for (size_t k = from; k < ends[i]; ++k) Put(p[k].x, p[k].y);
                }
                from = ends[i];
            }
            if (open) Close();
        }
        size_t from = 0;
        for (size_t i = 0; i < count; ++i) {
            if (ends[i] - from > 4) Polyline(GL_TRIANGLE_FAN, p + from, ends[i] - from);
            from = ends[i];
        }
        return;
    }
    // The stencil holds one area at a time.
    if (clip_) EndClip();
    if (Refuse()) {
        Outlines(p, ends, count);
        return;
    }
    const Cover cover = CoverOf(p, ends[count - 1]);
    fillPixels_ += cover.pixels;
    // The cover is the only part that writes colour.
    InterruptUnder(cover);
    InvertLoops(p, ends, count);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    CoverQuad(cover);
    glDisable(GL_STENCIL_TEST);
    Queued(2 * cover.pixels, 4);
}

void GlCanvas::Dots(const CanvasPoint* p, size_t count, float size) {
    SetPointSize(size);
    if (clipDrops_ || count == 0) return;
    Polyline(GL_POINTS, p, count);
}

void GlCanvas::BeginClip(const CanvasPoint* p, const size_t* ends, size_t count) {
    if (clip_) EndClip();
    clip_ = true;
    clipDrops_ = true;
    if (count == 0 || ends[count - 1] == 0) return;  // nothing shows
    if (Refuse()) {
        Outlines(p, ends, count);
        return;
    }
    clipDrops_ = false;
    clipCover_ = CoverOf(p, ends[count - 1]);
    fillPixels_ += clipCover_.pixels;
    InvertLoops(p, ends, count);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    stencil_ = true;  // what follows goes to OpenGL, under the stencil test
}

void GlCanvas::EndClip() {
    if (!clip_) return;
    clip_ = false;
    if (clipDrops_) {
        clipDrops_ = false;
        return;
    }
    // The loops' stencil bits are cleared without drawing.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    CoverQuad(clipCover_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    stencil_ = false;
    Queued(clipCover_.pixels, 4);
}
