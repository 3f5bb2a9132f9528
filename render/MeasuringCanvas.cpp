#include "render/MeasuringCanvas.h"

#include "render/DashSplitter.h"

#include <algorithm>
#include <cmath>

void MeasuringCanvas::Take(const PlacedShape& s) {
    const size_t n = s.Points();
    work_ += n;
    for (size_t k = 0; k < n; ++k) {
        const double wx = s.image[k].x, wy = s.image[k].y;
        if (std::isfinite(wx) && std::isfinite(wy)) {
            bounds_.minX = std::min(bounds_.minX, wx);
            bounds_.minY = std::min(bounds_.minY, wy);
            bounds_.maxX = std::max(bounds_.maxX, wx);
            bounds_.maxY = std::max(bounds_.maxY, wy);
            any_ = true;
        }
    }
}

void MeasuringCanvas::StrokePlaced(const PlacedShape& s, bool closed, bool, const Pen& pen) {
    Take(s);
    // Each dash, gap and dot the stroke will be split into is work too, as
    // many as the splitter takes at most (the pattern runs in the units of
    // the points as emitted).
    if (pen.pattern && pen.pattern->period > 0 && !pen.pattern->elements.empty()) {
        const CanvasPoint* p = s.emitted;
        double length = 0;
        size_t from = 0;
        for (size_t i = 0; i < s.count; ++i) {
            const size_t end = s.ends[i];
            for (size_t k = from + 1; k < end; ++k) length += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
            if (closed && end > from + 1) length += std::hypot(p[from].x - p[end - 1].x, p[from].y - p[end - 1].y);
            from = end;
        }
        const double steps = length / pen.pattern->period * double(pen.pattern->elements.size());
        work_ += std::isfinite(steps) ? uint64_t(std::min(steps, double(DashSplitter::kMaxDashes))) : 0;
    }
    if (inner_) inner_->Stroke(s.emitted, s.ends, s.count, closed, pen);
}

void MeasuringCanvas::FillPlaced(const PlacedShape& s, FillRule rule) {
    Take(s);
    if (rule == FillRule::EvenOdd) work_ += kStencilWork;
    if (inner_) inner_->Fill(s.emitted, s.ends, s.count, rule);
}

void MeasuringCanvas::DotsPlaced(const PlacedShape& s, float size) {
    Take(s);
    if (inner_) inner_->Dots(s.emitted, s.Points(), size);
}

void MeasuringCanvas::ClipPlaced(const PlacedShape& s) {
    Take(s);
    work_ += kStencilWork;
    if (inner_) inner_->BeginClip(s.emitted, s.ends, s.count);
}

void MeasuringCanvas::EndClip() {
    if (inner_) inner_->EndClip();
}

void MeasuringCanvas::Color(float r, float g, float b) {
    if (inner_) inner_->Color(r, g, b);
}

void MeasuringCanvas::PushMatrix() {
    Canvas::PushMatrix();
    if (inner_) inner_->PushMatrix();
}

void MeasuringCanvas::PopMatrix() {
    Canvas::PopMatrix();
    if (inner_) inner_->PopMatrix();
}

void MeasuringCanvas::Translate(float x, float y) {
    Canvas::Translate(x, y);
    if (inner_) inner_->Translate(x, y);
}

void MeasuringCanvas::Rotate(float degrees) {
    Canvas::Rotate(degrees);
    if (inner_) inner_->Rotate(degrees);
}

void MeasuringCanvas::Scale(float sx, float sy) {
    Canvas::Scale(sx, sy);
    if (inner_) inner_->Scale(sx, sy);
}
