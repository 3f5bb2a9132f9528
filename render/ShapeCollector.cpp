/*
 * Copies shapes already placed in window coordinates into scratch buffers and hands them to a
 * ShapeSink, within a work budget. Strokes, fills, dots and clips pass through Keep, which fills
 * the buffers, and Spend, which pays for them; the sink gets pointers into buffers that the next
 * shape overwrites. Clip state set by ClipPlaced lasts until EndClip and decides whether shapes in
 * between reach the sink.
 */
#include "render/ShapeCollector.h"


#include <algorithm>
#include <cmath>

namespace {

// NaN fails both comparisons and would come back unchanged, so Keep tests for finite values first.
double Clamp(double v, double limit) { return v < -limit ? -limit : v > limit ? limit : v; }

// Reverses the loop points[start .. end) when it runs clockwise.
void TurnCounterclockwise(std::vector<ImagePoint>& points, size_t start, size_t end) {
    // Sums twice the signed area, positive for counterclockwise with y up: (0,0), (1,0), (1,1)
    // gives 1 and stays, the opposite order gives -1 and is reversed.
    double area = 0;
    for (size_t i = start, j = end - 1; i < end; j = i++)
        area += points[j].x * points[i].y - points[i].x * points[j].y;
    if (area < 0) std::reverse(points.begin() + long(start), points.begin() + long(end));
}


}  // namespace

ShapeCollector::ShapeCollector(ShapeSink& sink, int width, int height, float tx, float ty, uint64_t maxWork)
    : Canvas(Affine2D::Translation(width * 0.5 + tx, height * 0.5 + ty), 0, 0), sink_(sink), maxWork_(maxWork) {}

// Work equal to the budget still passes. Once exceeded, the flag stays set and further units are
// not counted.
bool ShapeCollector::Spend(uint64_t units) {
    if (exceeded_) return false;
    work_ += units;
    if (work_ > maxWork_) exceeded_ = true;
    return !exceeded_;
}

bool ShapeCollector::Keep(const PlacedShape& s, size_t least) {
    scratch_.clear();
    scratchEnds_.clear();
    size_t from = 0;
    for (size_t i = 0; i < s.count; ++i) {
        const size_t start = scratch_.size();
        for (size_t k = from; k < s.ends[i]; ++k) {
            // Paid before the finite test, so points left out count too.
            if (!Spend(1)) return false;
            const ImagePoint& q = s.image[k];
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
            scratch_.push_back({Clamp(q.x, kMaxCoordinate), Clamp(q.y, kMaxCoordinate)});
        }
        from = s.ends[i];
        // A short polyline is cut off again, keeping ends and points in step: ends {2, 5} with
        // least 3 leave three points and ends {3}.
        if (scratch_.size() - start >= least)
            scratchEnds_.push_back(scratch_.size());
        else
            scratch_.resize(start);
    }
    return true;
}

void ShapeCollector::StrokePlaced(const PlacedShape& s, bool closed, bool dashes, const Pen& pen) {
    if (exceeded_ || clipDrops_) return;
    if (!Keep(s, 1) || scratchEnds_.empty() || !Spend(kShapeWork)) return;
    // Dashes end square, as the image draws them.
    sink_.Stroke({scratch_.data(), scratchEnds_.data(), scratchEnds_.size(), closed, color_, pen.width,
                  dashes ? LineCap::Butt : pen.cap, pen.join});
}

void ShapeCollector::FillPlaced(const PlacedShape& s, FillRule rule) {
    // Comes before the early return, so the sink's clip ends even past the budget, and a fill
    // after an empty clip is not dropped.
    if (rule == FillRule::EvenOdd) EndClip();
    if (exceeded_ || clipDrops_) return;
    if (!Keep(s, 3) || scratchEnds_.empty()) return;
    if (rule == FillRule::Pieces) {
        size_t from = 0;
        for (size_t end : scratchEnds_) {
            // Overlapping loops of opposite direction would cancel (+1 - 1 = 0) in a backend that
            // counts windings.
            TurnCounterclockwise(scratch_, from, end);
            from = end;
        }
    }
    if (!Spend(kShapeWork)) return;
    sink_.Fill({scratch_.data(), scratchEnds_.data(), scratchEnds_.size(),
                rule == FillRule::EvenOdd ? FillShape::Rule::EvenOdd : FillShape::Rule::Union, color_});
}

void ShapeCollector::DotsPlaced(const PlacedShape& s, float size) {
    if (exceeded_ || clipDrops_) return;
    if (!Keep(s, 1) || scratch_.empty() || !Spend(kShapeWork)) return;
    sink_.Dots({scratch_.data(), scratch_.size(), color_, size});
}

void ShapeCollector::ClipPlaced(const PlacedShape& s) {
    EndClip();
    clip_ = true;
    // Dropping is assumed until the area proves usable. An early return then hides what follows,
    // and the sink sees neither BeginClip nor EndClip.
    clipDrops_ = true;
    if (exceeded_ || !Keep(s, 3) || scratchEnds_.empty() || !Spend(kShapeWork)) return;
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

void ShapeCollector::ImagePlaced(const PlacedImage& image) {
    if (exceeded_ || clipDrops_) return;
    // The three corners fix the picture's placement, so clamping one would distort it; the whole
    // picture is left out instead.
    for (const ImagePoint* p : {&image.topLeft, &image.topRight, &image.bottomLeft})
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || std::fabs(p->x) > kMaxCoordinate ||
            std::fabs(p->y) > kMaxCoordinate)
            return;
    imageClips_.clear();
    for (size_t c = 0; c < image.clipCount; ++c) {
        const PlacedClip& clip = image.clips[c];
        // The last end is the point total; a clip without loops has no last end to read.
        const size_t n = clip.count ? clip.ends[clip.count - 1] : 0;
        if (!Spend(n)) return;
        for (size_t k = 0; k < n; ++k)
            if (!std::isfinite(clip.points[k].x) || !std::isfinite(clip.points[k].y)) return;
        imageClips_.push_back({clip.points, clip.ends, clip.count, clip.outside});
    }
    if (!Spend(kShapeWork + 3)) return;
    const CanvasPicture& picture = image.emitted.picture;
    sink_.Image({picture.rgba, picture.width, picture.height, image.topLeft, image.topRight, image.bottomLeft,
                 imageClips_.data(), imageClips_.size(), image.emitted.gray});
}
