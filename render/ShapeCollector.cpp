#include "render/ShapeCollector.h"

#include "render/LinePattern.h"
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

void ShapeCollector::Color(float r, float g, float b) { color_ = {r, g, b}; }

void ShapeCollector::PushMatrix() { stack_.push_back(m_); }

void ShapeCollector::PopMatrix() {
    if (stack_.empty()) return;
    m_ = stack_.back();
    stack_.pop_back();
}

void ShapeCollector::Translate(float x, float y) { m_.Translate(x, y); }
void ShapeCollector::Rotate(float degrees) { m_.Rotate(degrees); }
void ShapeCollector::Scale(float sx, float sy) { m_.Scale(sx, sy); }
