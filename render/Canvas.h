// The small drawing interface every entity draws through.
//
// The calls mirror the immediate-mode OpenGL 1.1 calls the entities need;
// GlCanvas forwards them to OpenGL, NullCanvas swallows them (the measuring
// pass that runs before a context exists) and RecordingCanvas keeps them for
// tests. Primitive, stencil function and stencil operation codes carry the
// OpenGL numeric values so that a GL-backed canvas can pass them straight on.
#pragma once

#include <cstdint>

namespace prim {
constexpr unsigned Points = 0x0000;
constexpr unsigned Lines = 0x0001;
constexpr unsigned LineLoop = 0x0002;
constexpr unsigned LineStrip = 0x0003;
constexpr unsigned Triangles = 0x0004;
constexpr unsigned TriangleStrip = 0x0005;
constexpr unsigned TriangleFan = 0x0006;
constexpr unsigned Quads = 0x0007;
constexpr unsigned QuadStrip = 0x0008;
constexpr unsigned Polygon = 0x0009;
}  // namespace prim

namespace stencil {
// glStencilFunc functions
constexpr unsigned Never = 0x0200;
constexpr unsigned Equal = 0x0202;
constexpr unsigned NotEqual = 0x0205;
constexpr unsigned Always = 0x0207;
// glStencilOp operations
constexpr unsigned Zero = 0;
constexpr unsigned Keep = 0x1E00;
constexpr unsigned Invert = 0x150A;
}  // namespace stencil

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void Begin(unsigned primitive) = 0;
    virtual void Vertex(float x, float y) = 0;
    virtual void End() = 0;

    virtual void Color(float r, float g, float b) = 0;
    virtual void LineWidth(float width) = 0;
    virtual void PointSize(float size) = 0;

    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Translate(float x, float y) = 0;
    // Rotation about the z axis, in degrees, counterclockwise.
    virtual void Rotate(float degrees) = 0;
    virtual void Scale(float sx, float sy) = 0;

    virtual void ClearStencil(int value) = 0;
    virtual void EnableStencil(bool on) = 0;
    virtual void ColorMask(bool on) = 0;
    virtual void StencilFunc(unsigned func, int ref, unsigned mask) = 0;
    virtual void StencilOp(unsigned op) = 0;  // same op for fail, zfail and zpass
};

// Takes every call and keeps nothing; a base for canvases that look at a
// few calls only. Texts draw their outlines and fills into it as into a
// context's canvas.
class SinkCanvas : public Canvas {
public:
    void Begin(unsigned) override {}
    void Vertex(float, float) override {}
    void End() override {}
    void Color(float, float, float) override {}
    void LineWidth(float) override {}
    void PointSize(float) override {}
    void PushMatrix() override {}
    void PopMatrix() override {}
    void Translate(float, float) override {}
    void Rotate(float) override {}
    void Scale(float, float) override {}
    void ClearStencil(int) override {}
    void EnableStencil(bool) override {}
    void ColorMask(bool) override {}
    void StencilFunc(unsigned, int, unsigned) override {}
    void StencilOp(unsigned) override {}
};

// Swallows every call: used when no rendering context is current. Entities
// recognise it as the measuring pass and only take their extents.
class NullCanvas final : public SinkCanvas {};
