/*
 * Measures what is drawn through it: the placed points of a shape widen one box and add to the
 * caller's work counter, then the emitted points go on to the inner canvas. Transform calls go to
 * both the base class and the inner canvas, because the inner canvas receives points that are not
 * yet placed. Bounds is therefore complete only after the last drawing call.
 */
#include "render/MeasuringCanvas.h"

#include "render/DashSplitter.h"

#include <algorithm>
#include <cmath>

void MeasuringCanvas::TakePoint(double wx, double wy) {
    // A single infinite coordinate would stretch the box without limit, so the whole point is
    // dropped, though Take has already counted it as work.
    if (!std::isfinite(wx) || !std::isfinite(wy)) return;
    bounds_.minX = std::min(bounds_.minX, wx);
    bounds_.minY = std::min(bounds_.minY, wy);
    bounds_.maxX = std::max(bounds_.maxX, wx);
    bounds_.maxY = std::max(bounds_.maxY, wy);
    any_ = true;
}

void MeasuringCanvas::Take(const PlacedShape& s) {
    const size_t n = s.Points();
    work_ += n;
    for (size_t k = 0; k < n; ++k) TakePoint(s.image[k].x, s.image[k].y);
}

void MeasuringCanvas::ImagePlaced(const PlacedImage& image) {
    work_ += 4;
    const PlacedClip* inner = nullptr;
    // Clips that keep their outside, or have no loops, cannot bound the picture and are passed
    // over.
    for (size_t c = 0; c < image.clipCount && !inner; ++c)
        if (!image.clips[c].outside && image.clips[c].count) inner = &image.clips[c];
    if (inner) {
        // The ends run on through all loops, so the last one is the number of points in the whole
        // clip.
        const size_t n = inner->ends[inner->count - 1];
        work_ += n;
        for (size_t k = 0; k < n; ++k) TakePoint(inner->points[k].x, inner->points[k].y);
    } else {
        const ImagePoint &a = image.topLeft, &b = image.topRight, &c = image.bottomLeft;
        TakePoint(a.x, a.y);
        TakePoint(b.x, b.y);
        TakePoint(c.x, c.y);
        // The fourth corner completes the parallelogram, which also holds for a rotated picture:
        // corners (0,2), (3,2) and (0,0) give (3,0).
        TakePoint(b.x + c.x - a.x, b.y + c.y - a.y);
    }
    if (inner_) inner_->DrawImage(image.emitted);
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
            // The closing edge is not among the points, so its length is added here; a loop of one
            // point has none.
            if (closed && end > from + 1) length += std::hypot(p[from].x - p[end - 1].x, p[from].y - p[end - 1].y);
            from = end;
        }
        // A length of 100 with a period of 2.5 and two elements gives 80 steps.
        const double steps = length / pen.pattern->period * double(pen.pattern->elements.size());
        // The limit is applied before the conversion, since a double too large for the integer
        // type has no defined result.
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

// Adds no work: ClipPlaced has already charged for the clip.
void MeasuringCanvas::EndClip() {
    if (inner_) inner_->EndClip();
}

void MeasuringCanvas::Color(float r, float g, float b) {
    if (inner_) inner_->Color(r, g, b);
}

// Both stacks must move together; otherwise the box and the inner canvas's drawing would be under
// different transforms.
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
