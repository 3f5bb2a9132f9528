#include "render/GlCanvas.h"

#include <GL/gl.h>

void GlCanvas::Begin(unsigned primitive) { glBegin(GLenum(primitive)); }
void GlCanvas::Vertex(float x, float y) { glVertex2f(x, y); }
void GlCanvas::End() { glEnd(); }

void GlCanvas::Color(float r, float g, float b) { glColor3f(r, g, b); }
void GlCanvas::LineWidth(float width) { glLineWidth(width); }
void GlCanvas::PointSize(float size) { glPointSize(size); }

void GlCanvas::PushMatrix() { glPushMatrix(); }
void GlCanvas::PopMatrix() { glPopMatrix(); }
void GlCanvas::Translate(float x, float y) { glTranslatef(x, y, 0.0f); }
void GlCanvas::Rotate(float degrees) { glRotatef(degrees, 0.0f, 0.0f, 1.0f); }
void GlCanvas::Scale(float sx, float sy) { glScalef(sx, sy, 1.0f); }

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
