/*
 * Draws shapes already placed in pixels through fixed-function OpenGL, with an optional line layer
 * that collects thin lines, points and small areas. Each primitive runs through Open, Put for
 * every point and Close, and Open fixes whether it goes to the layer or to OpenGL. Before OpenGL
 * writes colour, the layer's pixels beneath must be uploaded through Interrupt, or the painting
 * order is lost. Larger even-odd fills and clips share one stencil bit, so a fill ends the clip
 * first, and each must leave the stencil at zero for the next.
 */
#include "render/GlCanvas.h"

#include "render/PictureSampler.h"

#include "render/WideStroke.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Each new point is checked against every skipped one, so this bounds the work per point on long
// straight runs.
constexpr size_t kMaxSkipped = 32;
}

// An OpenGL context must be current, as the stencil depth is read and the matrices are reset here.
// They stay at identity because Vertex already produces coordinates from -1 to 1.
GlCanvas::GlCanvas(int width, int height, float tx, float ty, bool lineLayer)
    : Canvas(Affine2D::Translation(tx, ty), width * 0.5, height * 0.5) {
    skipped_.reserve(kMaxSkipped);
    kept_.reserve(kMaxKept);
    width_ = width;
    height_ = height;
    if (width > 0 && height > 0) {
        toUnitX_ = 2.0 / width;
        toUnitY_ = 2.0 / height;
    }
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    hasStencil_ = stencilBits > 0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The product is taken in long long so that large sides do not overflow int. The layer is
    // optional: if it cannot be allocated or set up, everything goes to OpenGL.
    if (lineLayer && width > 0 && height > 0 && (long long)width * height <= kMaxLayerPixels) {
        layer_.reset(new (std::nothrow) LineLayer);
        if (layer_ && !layer_->Init(width, height)) layer_.reset();
    }
}

// Maps pixels to OpenGL's -1 to 1 range: in an image 800 wide, x = 400 gives 400 * 2 / 800 - 1 =
// 0.
void GlCanvas::Vertex(const Point& p) const { glVertex2f(float(p.x * toUnitX_ - 1.0), float(p.y * toUnitY_ - 1.0)); }

// While a clip's stencil test is on, the layer is passed over, because its pixels would not be
// held back by the clip.
bool GlCanvas::LayerUsable() const { return layer_ && !stencil_ && !layer_->Spent(); }

void GlCanvas::Interrupt(double x0, double y0, double x1, double y1) {
    if (!layer_ || !layer_->Dirty()) return;
    // What cannot be placed is taken as the whole image.
    const double w = width_, h = height_;
    // Written as a negation so that NaN bounds also land here, along with the reversed box
    // InterruptAll passes.
    if (!(x0 <= x1 && y0 <= y1)) {
        x0 = y0 = 0;
        x1 = w;
        y1 = h;
    }
    // Clamps before converting, since turning a double outside the range of int into an int is
    // undefined.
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

// While keep_ is set, glBegin has not been called yet: points are gathered with their bounding box
// so that Close can upload only the part of the layer they touch.
void GlCanvas::Emit(const Point& p) {
    if (!keep_) {
        Vertex(p);
        return;
    }
    // A point that is not finite would spoil the box, and a full buffer cannot grow the box
    // further, so the whole layer is uploaded and the primitive goes on directly.
    if (kept_.size() == kMaxKept || !std::isfinite(p.x) || !std::isfinite(p.y)) {
        Release();
        Vertex(p);
        return;
    }
    if (kept_.empty()) {
        minX_ = maxX_ = p.x;
        minY_ = maxY_ = p.y;
    } else {
        minX_ = std::min(minX_, p.x);
        maxX_ = std::max(maxX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxY_ = std::max(maxY_, p.y);
    }
    kept_.push_back(p);
}

void GlCanvas::Release() {
    if (!keep_) return;
    // The upload must come before glBegin, as OpenGL allows little but vertex calls inside a
    // primitive. With keep_ cleared, later points go straight to Vertex and Close has only to end
    // the primitive.
    keep_ = false;
    InterruptAll();
    glBegin(GLenum(primitive_));
    for (const Point& p : kept_) Vertex(p);
    kept_.clear();
}

uint64_t GlCanvas::FillBudget() const {
    const uint64_t image = uint64_t(width_) * uint64_t(height_);
    return std::max(kMinFillPixels, kFillImageAreas * image);
}

void GlCanvas::Queued(uint64_t pixels, uint64_t vertices) {
    queuedPixels_ += pixels;
    queuedVertices_ += vertices;
    // Hands work to the driver in portions instead of letting it pile up. Callers must be outside
    // glBegin and glEnd, where glFlush is an error.
    if (queuedPixels_ >= kFlushPixels || queuedVertices_ >= kFlushVertices) {
        glFlush();
        queuedPixels_ = 0;
        queuedVertices_ = 0;
    }
}

void GlCanvas::StencilPassed() {
    // Every kStencilPassesPerFinish passes it waits for OpenGL to complete them, which limits how
    // many can be outstanding.
    if (++stencilPasses_ < kStencilPassesPerFinish) return;
    glFinish();
    stencilPasses_ = 0;
}

// Whether the segment from..to passes within the tolerance of every point
// left out since `from`, and of `last_`.
bool GlCanvas::Covers(const Point& from, const Point& to) const {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len2 = dx * dx + dy * dy;
    const double tol2 = kTolerance * kTolerance;
    auto near = [&](const Point& p) {
        const double px = p.x - from.x, py = p.y - from.y;
        // t is the nearest place on the segment, held to 0..1 so that a line doubling back past an
        // end is measured to that end and keeps its tip. For (0,0) to (10,0) and the point (5,1),
        // t = 50 / 100 = 0.5 and the distance is 1. When both ends coincide, the distance is taken
        // to `from`.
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
    // Quads, triangles and fans outside a fill are convex pieces: the glyph
    // boxes of texts too small for their outlines, the bands and joins of
    // wide strokes (the single-stroke lettering of texts above all): a few
    // pixels each, filled in the layer rather than handed to OpenGL one by
    // one, each with an upload of the layer under it.
    return LayerUsable() && ((line && lineWidth_ == 1.0f) || (primitive == GL_POINTS && pointSize_ == 1.0f) ||
                             primitive == GL_QUADS || primitive == GL_TRIANGLES || primitive == GL_TRIANGLE_FAN);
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
    // With undrawn layer pixels pending, glBegin is put off until the points' extent is known;
    // otherwise the primitive starts at once.
    keep_ = layer_ && layer_->Dirty();
    kept_.clear();
    if (!keep_) glBegin(GLenum(primitive));
}

// Assembles primitives from single points as OpenGL would: n is the point's index, and a piece is
// drawn when its last corner arrives. An incomplete pair, triangle or quad at the end draws
// nothing.
void GlCanvas::LayerVertex(const Point& p) {
    const size_t n = received_++;
    switch (primitive_) {
    case GL_POINTS:
        layer_->Point(p.x, p.y);
        return;
    case GL_LINES:
        if (n % 2 == 1) layer_->Segment(anchor_.x, anchor_.y, p.x, p.y);
        break;
    case GL_QUADS:
        quad_[n % 4] = p;
        if (n % 4 == 3) {
            // A quad is split along the diagonal from corner 0 to corner 2, which is right for
            // convex quads.
            layer_->Triangle(quad_[0].x, quad_[0].y, quad_[1].x, quad_[1].y, quad_[2].x, quad_[2].y);
            layer_->Triangle(quad_[0].x, quad_[0].y, quad_[2].x, quad_[2].y, quad_[3].x, quad_[3].y);
        }
        return;
    case GL_TRIANGLES:
        quad_[n % 3] = p;
        if (n % 3 == 2) layer_->Triangle(quad_[0].x, quad_[0].y, quad_[1].x, quad_[1].y, quad_[2].x, quad_[2].y);
        return;
    case GL_TRIANGLE_FAN:
        if (n == 0) {
            first_ = p;
        } else if (n >= 2) {
            layer_->Triangle(first_.x, first_.y, anchor_.x, anchor_.y, p.x, p.y);
        }
        anchor_ = p;
        return;
    // Only the edges between successive points are drawn here; the edge that closes a loop is
    // added by Close, which needs first_ and the last anchor_.
    default:  // strips and loops
        if (n == 0)
            first_ = p;
        else
            layer_->Segment(anchor_.x, anchor_.y, p.x, p.y);
    }
    anchor_ = p;
}

void GlCanvas::Put(const Point& q) {
    if (path_ == Path::Gl) {
        ++received_;
        Emit(q);
        return;
    }
    if (path_ == Path::Layer) {
        LayerVertex(q);
        return;
    }
    // Thins a line strip: anchor_ is the last point emitted and last_ the newest, held back until
    // its successor shows whether it is needed. For (0,0), (1,0), (2,0), (2,5), the third point
    // makes the second redundant. The fourth would leave (2,0) about 1.86 pixels off the line, so
    // with a smaller tolerance (2,0) is emitted and becomes the anchor.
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
        // With a single point there is no edge to close.
        if (primitive_ == GL_LINE_LOOP && received_ > 1)
            layer_->Segment(anchor_.x, anchor_.y, first_.x, first_.y);
        path_ = Path::Gl;
        return;
    }
    if (path_ == Path::GlThinned && received_ >= 2) {
        // A small closed outline may have thinned down to a segment too short
        // to show: keep its farthest point so that it still leaves its dot.
        if (emitted_ == 1 && !skipped_.empty()) {
            const double dx = last_.x - anchor_.x, dy = last_.y - anchor_.y;
            // Only the start has been emitted and the end lies within a pixel of it, so the strip
            // would come out as almost nothing.
            if (dx * dx + dy * dy < 1.0) {
                const Point* far = &skipped_[0];
                double best = -1;
                for (const Point& p : skipped_) {
                    const double ex = p.x - anchor_.x, ey = p.y - anchor_.y;
                    if (ex * ex + ey * ey > best) {
                        best = ex * ex + ey * ey;
                        far = &p;
                    }
                }
                Emit(*far);
            }
        }
        // The newest point is still held back by Put, so the strip would lack its end without
        // this.
        Emit(last_);
    }
    path_ = Path::Gl;
    if (keep_) {
        // Lines and points reach half their width beyond their vertices; a
        // pixel more covers rounding.
        const double reach = 1.0 + 0.5 * std::max(double(lineWidth_), double(pointSize_));
        // From here the order is fixed: upload the layer under the box, then begin the primitive
        // and replay the kept points. If none were kept there is nothing to cover and no upload.
        keep_ = false;
        if (!kept_.empty()) Interrupt(minX_ - reach, minY_ - reach, maxX_ + reach, maxY_ + reach);
        glBegin(GLenum(primitive_));
        for (const Point& p : kept_) Vertex(p);
        kept_.clear();
    }
    glEnd();
    Queued(0, received_);  // after glEnd: a flush may not come inside a primitive
}

void GlCanvas::Color(float r, float g, float b) {
    r_ = r;
    g_ = g;
    b_ = b;
    // The layer and OpenGL both get the colour, since the route is chosen only later, primitive by
    // primitive.
    if (layer_) layer_->SetColor(r, g, b);
    glColor3f(r, g, b);
}

void GlCanvas::SetLineWidth(float width) {
    // ForLayer reads lineWidth_ to choose the route, so the width must be changed through here to
    // keep it in step with OpenGL.
    if (width == lineWidth_) return;
    lineWidth_ = width;
    glLineWidth(width);
}

void GlCanvas::SetPointSize(float size) {
    if (size == pointSize_) return;
    pointSize_ = size;
    glPointSize(size);
}

void GlCanvas::Polyline(unsigned primitive, const Point* p, size_t n) {
    Open(primitive, ForLayer(primitive));
    for (size_t k = 0; k < n; ++k) Put(p[k]);
    Close();
}

void GlCanvas::StrokePlaced(const PlacedShape& s, bool closed, bool dashes, const Pen& pen) {
    if (pen.width >= 2) {
        StrokeWide(s, closed, dashes, pen);
        return;
    }
    SetLineWidth(pen.width);
    if (clipDrops_) return;
    if (dashes) {
        // Every dash a segment: one primitive for them all.
        if (s.Points() >= 2) Polyline(GL_LINES, s.image, s.Points() & ~size_t(1));
        return;
    }
    const unsigned primitive = closed ? GL_LINE_LOOP : GL_LINE_STRIP;
    size_t from = 0;
    for (size_t i = 0; i < s.count; ++i) {
        // ends holds running, exclusive ends: {3, 3, 7} means points 0 to 2, an empty part that is
        // skipped, and points 3 to 6.
        if (s.ends[i] > from) Polyline(primitive, s.image + from, s.ends[i] - from);
        from = s.ends[i];
    }
}

void GlCanvas::StrokeWide(const PlacedShape& s, bool closed, bool dashes, const Pen& pen) {
    if (clipDrops_) return;
    // Dashes end square at their ends, whatever the pen's caps; joins are
    // the pen's. The pieces
    // are laid out where the points were emitted, square to the line in
    // pixels, then placed.
    const WideStroke wide(Transform(), pen.width, dashes ? LineCap::Butt : pen.cap, pen.join);
    if (!wide.Usable()) return;
    widePoints_.clear();
    wideEnds_.clear();
    size_t from = 0;
    for (size_t i = 0; i < s.count; ++i) {
        if (s.ends[i] > from) wide.Append(s.emitted + from, s.ends[i] - from, closed, widePoints_, wideEnds_);
        from = s.ends[i];
    }
    if (wideEnds_.empty()) return;
    wideImage_.resize(widePoints_.size());
    // The placed points match the laid-out ones index by index, so one array of ends serves both.
    for (size_t k = 0; k < widePoints_.size(); ++k) wideImage_[k] = Place(widePoints_[k].x, widePoints_[k].y);
    // The pieces are filled directly, without the stencil or the fill budget, so an active clip
    // stays in force for them.
    FillPlaced({widePoints_.data(), wideImage_.data(), wideEnds_.data(), wideEnds_.size()}, FillRule::Pieces);
}

GlCanvas::Cover GlCanvas::CoverOf(const Point* p, size_t n) const {
    Cover c;
    for (size_t k = 0; k < n; ++k) {
        c.placed = c.placed && std::isfinite(p[k].x) && std::isfinite(p[k].y);
        c.x0 = std::min(c.x0, p[k].x);
        c.y0 = std::min(c.y0, p[k].y);
        c.x1 = std::max(c.x1, p[k].x);
        c.y1 = std::max(c.y1, p[k].y);
    }
    // A little wider, so that it reaches every pixel the loops set.
    const double margin = std::max(c.x1 - c.x0, c.y1 - c.y0) / 64 + 1.0 / 64;
    c.x0 -= margin;
    c.y0 -= margin;
    c.x1 += margin;
    c.y1 += margin;
    const double w = std::min(c.x1, width_) - std::max(c.x0, 0.0);
    const double h = std::min(c.y1, height_) - std::max(c.y0, 0.0);
    // Counts only the part inside the image, so a shape far larger than the image is charged no
    // more than what can show.
    c.pixels = w > 0 && h > 0 ? uint64_t(std::ceil(w) * std::ceil(h)) : 0;
    return c;
}

bool GlCanvas::Refuse() {
    // The budget is checked before a shape is added to it, so the last one accepted may run past
    // it. After that, fills and clips are drawn as outlines and counted.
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
    Interrupt(c.x0 - reach, c.y0 - reach, c.x1 + reach, c.y1 + reach);
}

// Flips the stencil bit once for every fan triangle over a pixel, so a pixel within the loops an
// odd number of times ends at 1; a square inside a square is flipped twice in its middle and
// becomes a hole. The fans may overlap or reach outside a concave loop, as the extra flips cancel.
// The stencil must be zero beforehand, and the test is left on for the caller.
void GlCanvas::InvertLoops(const Point* p, const size_t* ends, size_t count) {
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The test fails everywhere, so only the stencil changes; the colour mask is a second bar to
    // drawing.
    glStencilFunc(GL_NEVER, 0, 1);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t to = ends[i];
        // Fewer than three points enclose no area.
        if (to >= from + 3) {
            glBegin(GL_TRIANGLE_FAN);
            for (size_t k = from; k < to; ++k) Vertex(p[k]);
            glEnd();
            Queued(0, to - from);  // after glEnd: a flush may not come inside a primitive
        }
        from = to;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GlCanvas::CoverQuad(const Cover& c) {
    glBegin(GL_QUADS);
    Vertex({c.x0, c.y0});
    Vertex({c.x1, c.y0});
    Vertex({c.x1, c.y1});
    Vertex({c.x0, c.y1});
    glEnd();
}

void GlCanvas::Outlines(const Point* p, const size_t* ends, size_t count) {
    // Width 1 lets the loops go into the layer when it is usable.
    SetLineWidth(1);
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        if (ends[i] > from) Polyline(GL_LINE_LOOP, p + from, ends[i] - from);
        from = ends[i];
    }
}

void GlCanvas::FillPlaced(const PlacedShape& s, FillRule rule) {
    const Point* p = s.image;
    const size_t* ends = s.ends;
    const size_t count = s.count;
    // The last end is also the total number of points.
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
                    for (size_t k = from; k < ends[i]; ++k) Put(p[k]);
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
    // A small fill (the glyphs of most texts) goes into the line layer, with
    // no stencil passes and no upload of the layer under it.
    if (LayerUsable() && cover.placed && cover.pixels <= LineLayer::kMaxFillPixels &&
        layer_->FillEvenOdd(p, ends, count)) {
        fillPixels_ += cover.pixels;
        return;
    }
    // Without stencil bits the even-odd area cannot be cut out, so nothing is drawn and stopped_
    // records it.
    if (!hasStencil_) {
        stopped_ = true;
        return;
    }
    fillPixels_ += cover.pixels;
    // The cover is the only part that writes colour.
    InterruptUnder(cover);
    InvertLoops(p, ends, count);
    // Colour passes where the bit is 1, and zeroing on every outcome clears the whole cover in the
    // same pass, ready for the next fill.
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    CoverQuad(cover);
    glDisable(GL_STENCIL_TEST);
    // The area counts twice, once for the inverted loops and once for the cover; the 4 are the
    // quad's corners.
    Queued(2 * cover.pixels, 4);
    StencilPassed();
}

void GlCanvas::DotsPlaced(const PlacedShape& s, float size) {
    SetPointSize(size);
    if (clipDrops_ || s.Points() == 0) return;
    Polyline(GL_POINTS, s.image, s.Points());
}

void GlCanvas::ClipPlaced(const PlacedShape& s) {
    const Point* p = s.image;
    const size_t* ends = s.ends;
    const size_t count = s.count;
    if (clip_) EndClip();
    clip_ = true;
    // Set before the checks so that each early return leaves a clip under which strokes and dots
    // are dropped; it is cleared only once the stencil is about to be written.
    clipDrops_ = true;
    if (count == 0 || ends[count - 1] == 0) return;  // nothing shows
    if (!hasStencil_) {
        stopped_ = true;
        return;
    }
    if (Refuse()) {
        Outlines(p, ends, count);
        return;
    }
    clipDrops_ = false;
    clipCover_ = CoverOf(p, ends[count - 1]);
    fillPixels_ += clipCover_.pixels;
    // No upload of the layer is needed here, since the loops write no colour.
    InvertLoops(p, ends, count);
    glStencilFunc(GL_EQUAL, 1, 1);
    // Keeps the bits through every later draw, until EndClip clears them.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    stencil_ = true;  // what follows goes to OpenGL, under the stencil test
}

void GlCanvas::EndClip() {
    if (!clip_) return;
    clip_ = false;
    // A dropping clip never wrote to the stencil, so there is nothing to clear.
    if (clipDrops_) {
        clipDrops_ = false;
        return;
    }
    // The loops' stencil bits are cleared without drawing.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The test is still GL_EQUAL, but zeroing also on failure clears every pixel of the cover,
    // whatever its bit.
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    CoverQuad(clipCover_);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    stencil_ = false;
    Queued(clipCover_.pixels, 4);
    StencilPassed();
}

void GlCanvas::ImagePlaced(const PlacedImage& image) {
    PictureSampler sampler;
    if (!sampler.Prepare(image, int(width_), int(height_))) return;
    // Must come before the stencil test is turned off below, because Interrupt turns it back on
    // itself when a clip is active.
    Interrupt(sampler.X0() - 1, sampler.Y0() - 1, sampler.X1() + 1, sampler.Y1() + 1);
    const int columns = sampler.Columns();
    // Sampling in strips bounds the buffer; a very wide picture still gets one row at a time.
    const int strip = int(std::max<size_t>(1, PictureSampler::kStripPixels / size_t(columns)));
    std::vector<uint8_t> rows;
    if (stencil_) glDisable(GL_STENCIL_TEST);
    // Rows are packed without gaps at four bytes a pixel, so they meet this alignment by
    // themselves.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int y = sampler.Y0(); y <= sampler.Y1(); y += strip) {
        // Y1 is inclusive: rows 0 to 9 in strips of 4 give 4, 4 and 2.
        const int n = std::min(strip, sampler.Y1() - y + 1);
        rows.resize(size_t(columns) * size_t(n) * 4);
        sampler.SampleRows(y, n, rows.data());
        // The same mapping as Vertex. OpenGL draws nothing from a raster position outside the
        // view, so the sampler's first column and row must lie inside the image.
        glRasterPos2d(2.0 * sampler.X0() / width_ - 1.0, 2.0 * y / height_ - 1.0);
        glDrawPixels(columns, n, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        Queued(uint64_t(columns) * uint64_t(n), 0);
    }
    glDisable(GL_BLEND);
    if (stencil_) glEnable(GL_STENCIL_TEST);
}
