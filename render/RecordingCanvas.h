// A canvas that records every call, for tests of what an entity emits:
// the transform calls and colours as they came, and each shape with its
// points both as emitted and where they land under the transform stack.
#pragma once

#include "render/LinePattern.h"
#include "render/Canvas.h"

#include <vector>

class RecordingCanvas final : public Canvas {
public:
    enum class Op {
        PushMatrix, PopMatrix, Translate, Rotate, Scale, Color, Stroke, Fill, Dots, BeginClip, EndClip, Image
    };
    struct Call {
        Op op;
        double a = 0, b = 0, c = 0;  // arguments in call order; for shapes: the index in `shapes`
    };
    // A point where it lands, and the index of the call of its shape.
    struct Placed {
        double x, y;
        size_t call = 0;
    };
    struct Shape {
        Op op;                             // Stroke, Fill, Dots, BeginClip or Image
        std::vector<CanvasPoint> points;   // as emitted
        std::vector<Placed> placed;        // under the transform stack
        std::vector<size_t> ends;          // polylines / loops (one for dots)
        bool closed = false;               // strokes
        Pen pen;                           // strokes (pattern: the pointer given)
        FillRule rule = FillRule::EvenOdd; // fills
        float size = 0;                    // dots
        float r = 1, g = 1, b = 1;         // the colour it was drawn in
        bool clipped = false;              // drawn inside a clip
        // Images: the picture, gray, and the clips' points (as a fill's loops,
        // where they land) with their `outside` flags; `placed` holds the
        // top left, top right and bottom left corners.
        CanvasPicture picture;
        bool gray = false;
        std::vector<std::vector<Placed>> clipPoints;
        std::vector<std::vector<size_t>> clipEnds;
        std::vector<bool> clipOutside;
        size_t call = 0;                   // its index in `calls`
        size_t Polylines() const { return ends.size(); }
        // Points of polyline / loop i.
        std::vector<Placed> Part(size_t i) const {
            const size_t from = i == 0 ? 0 : ends[i - 1], to = ends[i];
            return std::vector<Placed>(placed.begin() + long(from), placed.begin() + long(to));
        }
    };

    explicit RecordingCanvas(bool measuring = false) : measuring_(measuring) {}

    void PushMatrix() override {
        Canvas::PushMatrix();
        calls.push_back({Op::PushMatrix});
    }
    void PopMatrix() override {
        Canvas::PopMatrix();
        calls.push_back({Op::PopMatrix});
    }
    void Translate(float x, float y) override {
        Canvas::Translate(x, y);
        calls.push_back({Op::Translate, x, y});
    }
    void Rotate(float d) override {
        Canvas::Rotate(d);
        calls.push_back({Op::Rotate, d});
    }
    void Scale(float x, float y) override {
        Canvas::Scale(x, y);
        calls.push_back({Op::Scale, x, y});
    }
    void Color(float r, float g, float b) override {
        r_ = r, g_ = g, b_ = b;
        calls.push_back({Op::Color, r, g, b});
    }
    void EndClip() override {
        clip_ = false;
        calls.push_back({Op::EndClip});
    }

    bool Measuring() const override { return measuring_; }

    // Shapes of one kind, in order.
    std::vector<const Shape*> Of(Op op) const {
        std::vector<const Shape*> out;
        for (const Shape& s : shapes)
            if (s.op == op) out.push_back(&s);
        return out;
    }
    size_t Count(Op op) const {
        size_t n = 0;
        for (const Call& c : calls) n += c.op == op;
        return n;
    }
    // Every point of every shape where it lands, in drawing order.
    std::vector<Placed> PlacedPoints() const {
        std::vector<Placed> out;
        for (const Shape& s : shapes) out.insert(out.end(), s.placed.begin(), s.placed.end());
        return out;
    }

    std::vector<Call> calls;
    std::vector<Shape> shapes;

private:
    void StrokePlaced(const PlacedShape& p, bool closed, bool, const Pen& pen) override {
        Shape& s = Add(Op::Stroke, p);
        s.closed = closed;
        s.pen = pen;
    }
    void FillPlaced(const PlacedShape& p, FillRule rule) override { Add(Op::Fill, p).rule = rule; }
    void DotsPlaced(const PlacedShape& p, float size) override { Add(Op::Dots, p).size = size; }
    void ClipPlaced(const PlacedShape& p) override {
        Add(Op::BeginClip, p);
        clip_ = true;
    }
    void ImagePlaced(const PlacedImage& p) override {
        const size_t n = 3;
        const CanvasPoint emitted[n] = {p.emitted.topLeft, p.emitted.topRight, p.emitted.bottomLeft};
        const ImagePoint image[n] = {p.topLeft, p.topRight, p.bottomLeft};
        Shape& s = Add(Op::Image, PlacedShape{emitted, image, &n, 1});
        s.picture = p.emitted.picture;
        s.gray = p.emitted.gray;
        for (size_t c = 0; c < p.clipCount; ++c) {
            const PlacedClip& clip = p.clips[c];
            const size_t points = clip.count ? clip.ends[clip.count - 1] : 0;
            s.clipPoints.emplace_back();
            for (size_t k = 0; k < points; ++k) s.clipPoints.back().push_back({clip.points[k].x, clip.points[k].y, s.call});
            s.clipEnds.emplace_back(clip.ends, clip.ends + clip.count);
            s.clipOutside.push_back(clip.outside);
        }
    }
    // The pen is recorded as given.
    bool SplitsDashes() const override { return false; }

    Shape& Add(Op op, const PlacedShape& p) {
        Shape s;
        s.op = op;
        const size_t n = p.Points();
        s.points.assign(p.emitted, p.emitted + n);
        s.ends.assign(p.ends, p.ends + p.count);
        s.placed.reserve(n);
        for (size_t i = 0; i < n; ++i) s.placed.push_back({p.image[i].x, p.image[i].y, calls.size()});
        s.r = r_, s.g = g_, s.b = b_;
        s.clipped = clip_ && op != Op::BeginClip;
        s.call = calls.size();
        calls.push_back({op, double(shapes.size())});
        shapes.push_back(std::move(s));
        return shapes.back();
    }

    bool measuring_;
    float r_ = 1, g_ = 1, b_ = 1;
    bool clip_ = false;
};
