#include "render/ShapeCollector.h"

#include "drawing/LinePattern.h"
#include "render/DashSplitter.h"

#include <algorithm>
#include <cmath>

namespace {

double Clamp(double v, double limit) { return v < -limit ? -limit : v > limit ? limit : v; }

// Reverses the loop points[start .. end) when it runs clockwise.
void TurnCounterclockwise(std::vector<ShapePoint>& points, size_t start, size_t end) {
    double area = 0;
    for (size_t i = start, j = end - 1; i < end; j = i++)
        area += points[j].x * points[i].y - points[i].x * points[j].y;
    if (area < 0) std::reverse(points.begin() + long(start), points.begin() + long(end));
}

void TurnCounterclockwise(std::vector<ShapePoint>& points, size_t start) {
    TurnCounterclockwise(points, start, points.size());
}

bool IsLine(unsigned p) { return p == prim::LineStrip || p == prim::LineLoop || p == prim::Lines; }

}  // namespace

ShapeCollector::ShapeCollector(ShapeSink& sink, int width, int height, float tx, float ty, uint64_t maxWork)
    : sink_(sink), maxWork_(maxWork) {
    m_.e = width * 0.5 + tx;
    m_.f = height * 0.5 + ty;
}

bool ShapeCollector::Spend(uint64_t units) {
    if (exceeded_) return false;
    work_ += units;
    if (work_ > maxWork_) exceeded_ = true;
    return !exceeded_;
}

bool ShapeCollector::Place(const CanvasPoint* p, const size_t* ends, size_t count, size_t least) {
    scratch_.clear();
    scratchEnds_.clear();
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t start = scratch_.size();
        for (size_t k = from; k < ends[i]; ++k) {
            if (!Spend(1)) return false;
            const double wx = m_.X(p[k].x, p[k].y), wy = m_.Y(p[k].x, p[k].y);
            if (!std::isfinite(wx) || !std::isfinite(wy)) continue;
            scratch_.push_back({Clamp(wx, kMaxCoordinate), Clamp(wy, kMaxCoordinate)});
        }
        from = ends[i];
        if (scratch_.size() - start >= least)
            scratchEnds_.push_back(scratch_.size());
        else
            scratch_.resize(start);
    }
    return true;
}

void ShapeCollector::Stroke(const CanvasPoint* p, const size_t* ends, size_t count, bool closed, const Pen& pen) {
    lineWidth_ = pen.width;
    if (exceeded_ || clipDrops_) return;
    if (pen.pattern && !pen.pattern->elements.empty()) {
        // Each dash a polyline of two points.
        DashSplitter splitter(*pen.pattern, pen.patternPixels, pen.width);
        dashes_.clear();
        size_t from = 0;
        for (size_t i = 0; i < count; ++i) {
            splitter.Split(p + from, ends[i] - from, closed, dashes_);
            from = ends[i];
        }
        dashEnds_.clear();
        for (size_t k = 2; k <= dashes_.size(); k += 2) dashEnds_.push_back(k);
        p = dashes_.data();
        ends = dashEnds_.data();
        count = dashEnds_.size();
        closed = false;
    }
    if (!Place(p, ends, count, 1) || scratchEnds_.empty() || !Spend(kShapeWork)) return;
    sink_.Stroke({scratch_.data(), scratchEnds_.data(), scratchEnds_.size(), closed, color_, pen.width});
}

void ShapeCollector::Fill(const CanvasPoint* p, const size_t* ends, size_t count, FillRule rule) {
    if (rule == FillRule::EvenOdd) EndClip();
    if (exceeded_ || clipDrops_) return;
    if (!Place(p, ends, count, 3) || scratchEnds_.empty()) return;
    if (rule == FillRule::Pieces) {
        size_t from = 0;
        for (size_t end : scratchEnds_) {
            TurnCounterclockwise(scratch_, from, end);
            from = end;
        }
    }
    if (!Spend(kShapeWork)) return;
    sink_.Fill({scratch_.data(), scratchEnds_.data(), scratchEnds_.size(),
                rule == FillRule::EvenOdd ? FillShape::Rule::EvenOdd : FillShape::Rule::Union, color_});
}

void ShapeCollector::Dots(const CanvasPoint* p, size_t count, float size) {
    pointSize_ = size;
    if (exceeded_ || clipDrops_) return;
    if (!Place(p, &count, 1, 1) || scratch_.empty() || !Spend(kShapeWork)) return;
    sink_.Dots({scratch_.data(), scratch_.size(), color_, size});
}

void ShapeCollector::BeginClip(const CanvasPoint* p, const size_t* ends, size_t count) {
    EndClip();
    clip_ = true;
    clipDrops_ = true;
    if (exceeded_ || !Place(p, ends, count, 3) || scratchEnds_.empty() || !Spend(kShapeWork)) return;
    clipDrops_ = false;
    sink_.BeginClip({scratch_.data(), scratchEnds_.data(), scratchEnds_.size()});
}

void ShapeCollector::EndClip() {
    if (!clip_) return;
    clip_ = false;
    // Handed on even past the budget: the sink's clip must end.
    if (!clipDrops_) sink_.EndClip();
    clipDrops_ = false;
}

void ShapeCollector::Begin(unsigned primitive) {
    primitive_ = primitive;
    current_.clear();
    open_ = true;
}

void ShapeCollector::Vertex(float x, float y) {
    if (!open_ || !Spend(1)) return;
    const double wx = m_.X(x, y), wy = m_.Y(x, y);
    if (!std::isfinite(wx) || !std::isfinite(wy)) return;
    current_.push_back({Clamp(wx, kMaxCoordinate), Clamp(wy, kMaxCoordinate)});
}

void ShapeCollector::AppendPieces(std::vector<ShapePoint>& points, std::vector<size_t>& ends, bool ccw) const {
    const std::vector<ShapePoint>& v = current_;
    const size_t n = v.size();
    auto loop = [&](std::initializer_list<size_t> at) {
        const size_t start = points.size();
        for (size_t i : at) points.push_back(v[i]);
        if (ccw) TurnCounterclockwise(points, start);
        ends.push_back(points.size());
    };
    switch (primitive_) {
    case prim::Triangles:
        for (size_t i = 0; i + 3 <= n; i += 3) loop({i, i + 1, i + 2});
        break;
    case prim::TriangleStrip:
        for (size_t i = 0; i + 3 <= n; ++i) loop({i, i + 1, i + 2});
        break;
    case prim::Quads:
        for (size_t i = 0; i + 4 <= n; i += 4) loop({i, i + 1, i + 2, i + 3});
        break;
    case prim::QuadStrip:
        for (size_t i = 0; i + 4 <= n; i += 2) loop({i, i + 1, i + 3, i + 2});
        break;
    default: {  // a fan or polygon: its vertices are one loop
        if (n < 3) break;
        const size_t start = points.size();
        points.insert(points.end(), v.begin(), v.end());
        if (ccw) TurnCounterclockwise(points, start);
        ends.push_back(points.size());
    }
    }
}

void ShapeCollector::EmitStroke() {
    const size_t n = current_.size();
    if (primitive_ == prim::Points) {
        if (n == 0 || !Spend(kShapeWork)) return;
        sink_.Dots({current_.data(), n, color_, pointSize_});
        return;
    }
    scratchEnds_.clear();
    if (primitive_ == prim::Lines) {
        for (size_t i = 2; i <= n; i += 2) scratchEnds_.push_back(i);
    } else if (n >= 1) {
        scratchEnds_.push_back(n);
    }
    if (scratchEnds_.empty() || !Spend(kShapeWork)) return;
    sink_.Stroke({current_.data(), scratchEnds_.data(), scratchEnds_.size(), primitive_ == prim::LineLoop, color_,
                  lineWidth_});
}

void ShapeCollector::EmitUnion() {
    scratch_.clear();
    scratchEnds_.clear();
    AppendPieces(scratch_, scratchEnds_, true);
    if (scratchEnds_.empty() || !Spend(kShapeWork)) return;
    sink_.Fill({scratch_.data(), scratchEnds_.data(), scratchEnds_.size(), FillShape::Rule::Union, color_});
}

void ShapeCollector::End() {
    if (!open_) return;
    open_ = false;
    if (exceeded_) return;
    if (!colorMask_) {
        // Only the stencil is written: the primitive's pieces join the fill.
        if (stencil_) AppendPieces(fillPoints_, fillEnds_, false);
    } else if (stencil_) {
        // The cover of the fill under way.
        if (!fillEnds_.empty() && Spend(kShapeWork))
            sink_.Fill({fillPoints_.data(), fillEnds_.data(), fillEnds_.size(), FillShape::Rule::EvenOdd, color_});
        fillPoints_.clear();
        fillEnds_.clear();
    } else if (IsLine(primitive_) || primitive_ == prim::Points) {
        EmitStroke();
    } else {
        EmitUnion();
    }
    current_.clear();
}

void ShapeCollector::Color(float r, float g, float b) { color_ = {r, g, b}; }
void ShapeCollector::LineWidth(float width) { lineWidth_ = width; }
void ShapeCollector::PointSize(float size) { pointSize_ = size; }

void ShapeCollector::PushMatrix() { stack_.push_back(m_); }

void ShapeCollector::PopMatrix() {
    if (stack_.empty()) return;
    m_ = stack_.back();
    stack_.pop_back();
}

void ShapeCollector::Translate(float x, float y) { m_.Translate(x, y); }
void ShapeCollector::Rotate(float degrees) { m_.Rotate(degrees); }
void ShapeCollector::Scale(float sx, float sy) { m_.Scale(sx, sy); }

void ShapeCollector::ClearStencil(int) {}

void ShapeCollector::EnableStencil(bool on) {
    if (stencil_ && !on) {
        // A fill that got no cover draws nothing.
        fillPoints_.clear();
        fillEnds_.clear();
    }
    stencil_ = on;
}

void ShapeCollector::ColorMask(bool on) { colorMask_ = on; }
void ShapeCollector::StencilFunc(unsigned, int, unsigned) {}
void ShapeCollector::StencilOp(unsigned) {}
