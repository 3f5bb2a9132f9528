// The drawing interface forwarded to OpenGL 1.1. Use only while a context is current.
#pragma once

#include "render/Canvas.h"

class GlCanvas final : public Canvas {
public:
    void Begin(unsigned primitive) override;
    void Vertex(float x, float y) override;
    void End() override;

    void Color(float r, float g, float b) override;
    void LineWidth(float width) override;
    void PointSize(float size) override;

    void PushMatrix() override;
    void PopMatrix() override;
    void Translate(float x, float y) override;
    void Rotate(float degrees) override;
    void Scale(float sx, float sy) override;

    void ClearStencil(int value) override;
    void EnableStencil(bool on) override;
    void ColorMask(bool on) override;
    void StencilFunc(unsigned func, int ref, unsigned mask) override;
    void StencilOp(unsigned op) override;
};
