#include "render/GlCanvas.h"

#include <GL/gl.h>

#include <cmath>

namespace {
constexpr size_t kMaxSkipped = 32;
}

GlCanvas::GlCanvas() { skipped_.reserve(kMaxSkipped); }

GlCanvas::Point GlCanvas::Make(float x, float y) const {
    return {x, y, m_.a * x + m_.c * y, m_.b * x + m_.d * y};
}

void GlCanvas::Emit(const Point& p) { glVertex2f(p.x, p.y); }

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

void GlCanvas::Begin(unsigned primitive) {
    thinning_ = primitive == prim::LineStrip;
    received_ = 0;
    emitted_ = 0;
    skipped_.clear();
    glBegin(GLenum(primitive));
}

void GlCanvas::Vertex(float x, float y) {
    if (!thinning_) {
        glVertex2f(x, y);
        return;
    }
    const Point q = Make(x, y);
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

void GlCanvas::End() {
    if (thinning_ && received_ >= 2) {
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
    thinning_ = false;
    glEnd();
}

void GlCanvas::Color(float r, float g, float b) { glColor3f(r, g, b); }
void GlCanvas::LineWidth(float width) { glLineWidth(width); }
void GlCanvas::PointSize(float size) { glPointSize(size); }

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

void GlCanvas::Translate(float x, float y) { glTranslatef(x, y, 0.0f); }

void GlCanvas::Rotate(float degrees) {
    const double r = double(degrees) * 3.141592653589793 / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    const Linear o = m_;
    m_.a = o.a * cs + o.c * sn;
    m_.b = o.b * cs + o.d * sn;
    m_.c = -o.a * sn + o.c * cs;
    m_.d = -o.b * sn + o.d * cs;
    glRotatef(degrees, 0.0f, 0.0f, 1.0f);
}

void GlCanvas::Scale(float sx, float sy) {
    m_.a *= sx;
    m_.b *= sx;
    m_.c *= sy;
    m_.d *= sy;
    glScalef(sx, sy, 1.0f);
}

void GlCanvas::ClearStencil(int value) { glClearStencil(value); }
void GlCanvas::EnableStencil(bool on) {
    if (on)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
}
void GlCanvas::ColorMask(bool on) {
    const GLboolean v = on ? GL_TRUE : GL_FALSE;
    glColorMask(v, v, v, v);
}
void GlCanvas::StencilFunc(unsigned func, int ref, unsigned mask) { glStencilFunc(GLenum(func), ref, mask); }
void GlCanvas::StencilOp(unsigned op) { glStencilOp(GLenum(op), GLenum(op), GLenum(op)); }
