// A canvas that records every call, for tests of what an entity emits.
#pragma once

#include "render/Affine2D.h"
#include "render/Canvas.h"

#include <string>
#include <vector>

class RecordingCanvas final : public Canvas {
public:
    enum class Op {
        Begin, Vertex, End, Color, LineWidth, PointSize, PushMatrix, PopMatrix,
        Translate, Rotate, Scale, ClearStencil, EnableStencil, ColorMask,
        StencilFunc, StencilOp
    };
    struct Call {
        Op op;
        double a = 0, b = 0, c = 0;  // arguments in call order
    };

    void Begin(unsigned p) override { calls.push_back({Op::Begin, double(p)}); }
    void Vertex(float x, float y) override { calls.push_back({Op::Vertex, x, y}); }
    void End() override { calls.push_back({Op::End}); }
    void Color(float r, float g, float b) override { calls.push_back({Op::Color, r, g, b}); }
    void LineWidth(float w) override { calls.push_back({Op::LineWidth, w}); }
    void PointSize(float s) override { calls.push_back({Op::PointSize, s}); }
    void PushMatrix() override { calls.push_back({Op::PushMatrix}); }
    void PopMatrix() override { calls.push_back({Op::PopMatrix}); }
    void Translate(float x, float y) override { calls.push_back({Op::Translate, x, y}); }
    void Rotate(float d) override { calls.push_back({Op::Rotate, d}); }
    void Scale(float x, float y) override { calls.push_back({Op::Scale, x, y}); }
    void ClearStencil(int v) override { calls.push_back({Op::ClearStencil, double(v)}); }
    void EnableStencil(bool on) override { calls.push_back({Op::EnableStencil, on ? 1.0 : 0.0}); }
    void ColorMask(bool on) override { calls.push_back({Op::ColorMask, on ? 1.0 : 0.0}); }
    void StencilFunc(unsigned f, int r, unsigned m) override {
        calls.push_back({Op::StencilFunc, double(f), double(r), double(m)});
    }
    void StencilOp(unsigned o) override { calls.push_back({Op::StencilOp, double(o)}); }

    // Vertices emitted, in order.
    std::vector<std::pair<float, float>> Vertices() const {
        std::vector<std::pair<float, float>> v;
        for (const Call& c : calls)
            if (c.op == Op::Vertex) v.emplace_back(float(c.a), float(c.b));
        return v;
    }
    // Each vertex where it lands in the coordinates the recording started
    // from (the transform stack replayed as OpenGL applies it), with the
    // index of its call and the primitive it was emitted into.
    struct Placed {
        double x, y;
        size_t call;
        unsigned primitive;
    };
    std::vector<Placed> PlacedVertices() const {
        std::vector<Placed> out;
        std::vector<Affine2D> stack(1);
        unsigned primitive = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            const Call& c = calls[i];
            Affine2D& m = stack.back();
            switch (c.op) {
            case Op::PushMatrix: stack.push_back(m); break;
            case Op::PopMatrix:
                if (stack.size() > 1) stack.pop_back();
                break;
            case Op::Translate: m.Translate(c.a, c.b); break;
            case Op::Rotate: m.Rotate(c.a); break;
            case Op::Scale: m.Scale(c.a, c.b); break;
            case Op::Begin: primitive = unsigned(c.a); break;
            case Op::Vertex: out.push_back({m.X(c.a, c.b), m.Y(c.a, c.b), i, primitive}); break;
            default: break;
            }
        }
        return out;
    }
    size_t Count(Op op) const {
        size_t n = 0;
        for (const Call& c : calls) n += c.op == op;
        return n;
    }

    std::vector<Call> calls;
};
