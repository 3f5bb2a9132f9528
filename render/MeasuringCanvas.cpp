#include "render/MeasuringCanvas.h"

#include "render/DashSplitter.h"

#include <algorithm>
#include <cmath>

void MeasuringCanvas::Take(double x, double y) {
    const double wx = m_.X(x, y), wy = m_.Y(x, y);
    if (std::isfinite(wx) && std::isfinite(wy)) {
        bounds_.minX = std::min(bounds_.minX, wx);
        bounds_.minY = std::min(bounds_.minY, wy);
        bounds_.maxX = std::max(bounds_.maxX, wx);
        bounds_.maxY = std::max(bounds_.maxY, wy);
        any_ = true;
    }
}

void MeasuringCanvas::Take(const CanvasPoint* p, size_t n) {
    work_ += n;
    for (size_t k = 0; k < n; ++k) Take(p[k].x, p[k].y);
}

void MeasuringCanvas::Stroke(const CanvasPoint* p, const size_t* ends, size_t count, bool closed, const Pen& pen) {
    // Dashes lie on the polylines: their points give the box.
    Take(p, count ? ends[count - 1] : 0);
    // Each dash, gap and dot the stroke will be split into is work too, as
    // many as the splitter takes at most.
    if (pen.pattern && pen.pattern->period > 0 && !pen.pattern->elements.empty()) {
        double length = 0;
        size_t from = 0;
        for (size_t i = 0; i < count; ++i) {
            for (size_t k = from + 1; k < ends[i]; ++k) length += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
            if (closed && ends[i] > from + 1)
                length += std::hypot(p[from].x - p[ends[i] - 1].x, p[from].y - p[ends[i] - 1].y);
            from = ends[i];
        }
        const double steps = length / pen.pattern->period * double(pen.pattern->elements.size());
        work_ += std::isfinite(steps) ? uint64_t(std::min(steps, double(DashSplitter::kMaxDashes))) : 0;
    }
    if (inner_) inner_->Stroke(p, ends, count, closed, pen);
}

void MeasuringCanvas::Fill(const CanvasPoint* p, const size_t* ends, size_t count, FillRule rule) {
    Take(p, count ? ends[count - 1] : 0);
    if (rule == FillRule::EvenOdd) work_ += kStencilWork;
    if (inner_) inner_->Fill(p, ends, count, rule);
}

void MeasuringCanvas::Dots(const CanvasPoint* p, size_t count, float size) {
    Take(p, count);
    if (inner_) inner_->Dots(p, count, size);
}

void MeasuringCanvas::BeginClip(const CanvasPoint* p, const size_t* ends, size_t count) {
    Take(p, count ? ends[count - 1] : 0);
    work_ += kStencilWork;
    if (inner_) inner_->BeginClip(p, ends, count);
}

void MeasuringCanvas::EndClip() {
    if (inner_) inner_->EndClip();
}

void MeasuringCanvas::Color(float r, float g, float b) {
    if (inner_) inner_->Color(r, g, b);
}

void MeasuringCanvas::PushMatrix() {
    stack_.push_back(m_);
    if (inner_) inner_->PushMatrix();
}

void MeasuringCanvas::PopMatrix() {
    if (!stack_.empty()) {
        m_ = stack_.back();
        stack_.pop_back();
    }
    if (inner_) inner_->PopMatrix();
}

void MeasuringCanvas::Translate(float x, float y) {
    m_.Translate(x, y);
    if (inner_) inner_->Translate(x, y);
}

void MeasuringCanvas::Rotate(float degrees) {
    m_.Rotate(degrees);
    if (inner_) inner_->Rotate(degrees);
}

void MeasuringCanvas::Scale(float sx, float sy) {
    m_.Scale(sx, sy);
    if (inner_) inner_->Scale(sx, sy);
}

