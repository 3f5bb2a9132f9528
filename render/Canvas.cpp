/*
 * Carries points from the units they were emitted in to image coordinates and hands each shape to
 * the backend's Placed methods. Stroke, Fill, Dots and BeginClip share Placing and its one buffer,
 * so the image points a backend receives hold only until the next shape is placed on the same
 * canvas. A canvas with discards_ set returns from these calls before any of that work.
 */
#include "render/Canvas.h"

#include "render/DashSplitter.h"
#include "render/LinePattern.h"

void Canvas::PushMatrix() { stack_.push_back(m_); }

void Canvas::PopMatrix() {
    // A pop without a matching push leaves the current transform as it is.
    if (stack_.empty()) return;
    m_ = stack_.back();
    stack_.pop_back();
}

void Canvas::Translate(float x, float y) { m_.Translate(x, y); }
void Canvas::Rotate(float degrees) { m_.Rotate(degrees); }
void Canvas::Scale(float sx, float sy) { m_.Scale(sx, sy); }

Canvas::PlacedShape Canvas::Placing(const CanvasPoint* p, const size_t* ends, size_t count) {
    // The ends are running totals, so the last one is the number of points: ends {4, 7} are two
    // loops with 7 points.
    const size_t n = count ? ends[count - 1] : 0;
    image_.resize(n);
    for (size_t k = 0; k < n; ++k) image_[k] = Place(p[k].x, p[k].y);
    return {p, image_.data(), ends, count};
}

void Canvas::Stroke(const CanvasPoint* p, const size_t* ends, size_t count, bool closed, const Pen& pen) {
    if (discards_) return;
    if (pen.pattern && !pen.pattern->elements.empty() && SplitsDashes()) {
        // The dashes are laid out in the units the points were emitted in,
        // so that they follow the transform as the polyline does.
        DashSplitter splitter(*pen.pattern, pen.patternPixels, pen.width);
        dashes_.clear();
        size_t from = 0;
        for (size_t i = 0; i < count; ++i) {
            splitter.Split(p + from, ends[i] - from, closed, dashes_);
            from = ends[i];
        }
        dashEnds_.clear();
        // Each dash is two points, so six points give the ends 2, 4, 6.
        for (size_t k = 2; k <= dashes_.size(); k += 2) dashEnds_.push_back(k);
        Pen solid = pen;
        solid.pattern = nullptr;
        StrokePlaced(Placing(dashes_.data(), dashEnds_.data(), dashEnds_.size()), false, true, solid);
        return;
    }
    StrokePlaced(Placing(p, ends, count), closed, false, pen);
}

void Canvas::Fill(const CanvasPoint* p, const size_t* ends, size_t count, FillRule rule) {
    if (discards_) return;
    FillPlaced(Placing(p, ends, count), rule);
}

void Canvas::Dots(const CanvasPoint* p, size_t count, float size) {
    if (discards_) return;
    // All the dots go as a single polyline whose one end is count.
    DotsPlaced(Placing(p, &count, 1), size);
}

void Canvas::BeginClip(const CanvasPoint* p, const size_t* ends, size_t count) {
    if (discards_) return;
    ClipPlaced(Placing(p, ends, count));
}

void Canvas::DrawImage(const CanvasImage& image) {
    if (discards_ || !image.picture.rgba || image.picture.width == 0 || image.picture.height == 0) return;
    size_t total = 0;
    for (size_t c = 0; c < image.clipCount; ++c) {
        const PictureClip& clip = image.clips[c];
        total += clip.count ? clip.ends[clip.count - 1] : 0;
    }
    // Sized in full before a pointer into it is taken: growing it clip by clip could move the
    // storage and leave earlier placedClips_ entries dangling. Clips of 4 and 3 points need 7, the
    // second starting at 4.
    clipImage_.resize(total);
    placedClips_.clear();
    size_t at = 0;
    for (size_t c = 0; c < image.clipCount; ++c) {
        const PictureClip& clip = image.clips[c];
        const size_t n = clip.count ? clip.ends[clip.count - 1] : 0;
        for (size_t k = 0; k < n; ++k) clipImage_[at + k] = Place(clip.points[k].x, clip.points[k].y);
        placedClips_.push_back({clipImage_.data() + at, clip.ends, clip.count, clip.outside});
        at += n;
    }
    const PlacedImage placed{image, Place(image.topLeft.x, image.topLeft.y), Place(image.topRight.x, image.topRight.y),
                             Place(image.bottomLeft.x, image.bottomLeft.y), placedClips_.data(),
                             placedClips_.size()};
    ImagePlaced(placed);
}
