/*
 * Cuts strokes, fills and dots to a region bounded by a loop and hands what remains to an inner
 * canvas. On construction the region is split into trapezoids stacked by height, or taken as a
 * plain box; fills are clipped against each trapezoid, while lines are split where they cross the
 * region's edges. Shapes are compared in the region's coordinates but passed on as emitted, so the
 * transform calls go to both this canvas and the inner one, and a cached inverse brings cut points
 * back. Pictures and clips are not cut here: a picture gets the region as one more clip.
 */
#include "render/RegionClipCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

using Point = RegionClipCanvas::Point;

bool FinitePoint(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The parameter in (0, 1) where segment a-b crosses segment c-d, or -1.
double Crossing(const Point& a, const Point& b, const Point& c, const Point& d) {
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    if (den == 0 || !std::isfinite(den)) return -1;
    const double qx = c.x - a.x, qy = c.y - a.y;
    // Solves a + t(b - a) = c + u(d - c). For a = (0,0), b = (4,0), c = (1,-1), d = (1,1), den is
    // 8, t is 0.25 and u is 0.5. The ends of c-d count, so a line through a corner of the region
    // is not missed between two edges.
    const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
    if (t > 0 && t < 1 && u >= 0 && u <= 1) return t;
    return -1;
}

}  // namespace

RegionClipCanvas::RegionClipCanvas(Canvas& inner, const std::vector<Point>& loop, uint64_t& work,
                                   double patternScale)
    : inner_(inner), work_(work), patternScale_(patternScale) {
    BuildPieces(loop);
}

// Makes the region a single upright piece. It also replaces whatever pieces and edges were there,
// so BuildPieces can fall back on it halfway through. Edges are stored as pairs of points, each
// edge starting where the one before ends.
void RegionClipCanvas::SetBox(double x0, double y0, double x1, double y1) {
    rect_ = true;
    pieces_.assign(1, Piece{y0, y1, x0, x1, x0, x1});
    edges_ = {{x0, y0}, {x1, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y1}, {x0, y0}};
}

// Cleans the loop, then cuts the region into bands between neighbouring heights and each band into
// trapezoids. Pieces are added from the lowest band up, an order that the binary searches in
// Inside and FillPlaced depend on.
void RegionClipCanvas::BuildPieces(const std::vector<Point>& input) {
    std::vector<Point> loop;
    loop.reserve(std::min(input.size(), kMaxRegionPoints + 1));
    for (const Point& p : input) {
        if (!FinitePoint(p)) continue;
        // Repeated points would make edges of no length, which would hide a rectangle from the
        // four-corner test below.
        if (!loop.empty() && loop.back().x == p.x && loop.back().y == p.y) continue;
        loop.push_back(p);
        if (loop.size() > kMaxRegionPoints + 1) break;
    }
    while (loop.size() > 1 && loop.front().x == loop.back().x && loop.front().y == loop.back().y) loop.pop_back();
    if (loop.size() < 3) return;
    minX_ = maxX_ = loop[0].x;
    minY_ = maxY_ = loop[0].y;
    for (const Point& p : loop) {
        minX_ = std::min(minX_, p.x);
        maxX_ = std::max(maxX_, p.x);
        minY_ = std::min(minY_, p.y);
        maxY_ = std::max(maxY_, p.y);
    }
    if (!(maxX_ > minX_) || !(maxY_ > minY_)) return;
    empty_ = false;

    const size_t n = loop.size();
    bool axisParallel = n == 4;
    for (size_t i = 0; i < n && axisParallel; ++i) {
        const Point& a = loop[i];
        const Point& b = loop[(i + 1) % n];
        // True when exactly one coordinate is shared, that is, for a level or upright edge of some
        // length.
        axisParallel = (a.x == b.x) != (a.y == b.y);
    }
    // For a rectangle the box is exact, and rect_ then lets shapes lying wholly inside pass on
    // uncut.
    if (axisParallel || n > kMaxRegionPoints) {
        SetBox(minX_, minY_, maxX_, maxY_);
        return;
    }

    rect_ = false;
    edges_.clear();
    for (size_t i = 0; i < n; ++i) {
        edges_.push_back(loop[i]);
        edges_.push_back(loop[(i + 1) % n]);
    }
    // The heights where the pieces change: the corners and, for a loop small
    // enough to try every pair of edges, where edges cross.
    std::vector<double> heights;
    for (const Point& p : loop) heights.push_back(p.y);
    if (n <= 256) {
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 2; j < n; ++j) {
                // The first and last edges meet at loop[0], whose height is already listed;
                // starting j at i + 2 leaves out the other neighbours likewise.
                if (i == 0 && j == n - 1) continue;
                const Point &a = edges_[2 * i], &b = edges_[2 * i + 1];
                const double t = Crossing(a, b, edges_[2 * j], edges_[2 * j + 1]);
                if (t > 0) heights.push_back(a.y + (b.y - a.y) * t);
            }
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());

    struct Side {
        double xm, x0, x1;
    };
    std::vector<Side> sides;
    for (size_t k = 0; k + 1 < heights.size(); ++k) {
        const double y0 = heights[k], y1 = heights[k + 1], ym = 0.5 * (y0 + y1);
        if (!(y1 > y0)) continue;
        sides.clear();
        for (size_t i = 0; i < n; ++i) {
            const Point &a = edges_[2 * i], &b = edges_[2 * i + 1];
            // Keeps the edges that span the whole band. Level edges bound no side and would divide
            // by zero in `at`.
            if (std::min(a.y, b.y) > y0 || std::max(a.y, b.y) < y1 || a.y == b.y) continue;
            auto at = [&](double y) { return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y); };
            sides.push_back({at(ym), at(y0), at(y1)});
        }
        std::sort(sides.begin(), sides.end(), [](const Side& l, const Side& r) { return l.xm < r.xm; });
        // Even-odd pairing: the region lies between the first and second side, the third and
        // fourth, and so on. The diamond (2,0), (4,2), (2,4), (0,2) has heights 0, 2, 4; its lower
        // band gets sides with middles 1 and 3, so the piece is 2..2 wide at the bottom and 0..4
        // at the top.
        for (size_t i = 0; i + 1 < sides.size(); i += 2)
            pieces_.push_back({y0, y1, sides[i].x0, sides[i + 1].x0, sides[i].x1, sides[i + 1].x1});
        // Past this limit the exact shape is given up for its bounding box, which bounds the work
        // of each later fill.
        if (pieces_.size() > kMaxPieces) {
            SetBox(minX_, minY_, maxX_, maxY_);
            return;
        }
    }
    if (pieces_.empty()) empty_ = true;
}

// Borders count as inside. The search finds the first piece whose top reaches y, and the loop goes
// on through all pieces of that height, since one band can hold several side by side.
bool RegionClipCanvas::Inside(double x, double y) const {
    if (empty_ || !(x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_)) return false;
    if (rect_) return true;
    auto it = std::lower_bound(pieces_.begin(), pieces_.end(), y,
                               [](const Piece& p, double v) { return p.y1 < v; });
    for (; it != pieces_.end() && it->y0 <= y; ++it) {
        // How far y is up the piece, used to place both slanted sides: in the diamond's lower
        // piece y = 1 gives 0.5, so x must lie in 1..3.
        const double f = it->y1 > it->y0 ? (y - it->y0) / (it->y1 - it->y0) : 0;
        const double xl = it->xl0 + (it->xl1 - it->xl0) * f, xr = it->xr0 + (it->xr1 - it->xr0) * f;
        if (x >= xl && x <= xr) return true;
    }
    return false;
}

// Computes the inverse of the current transform on first need. invValid_ records that the attempt
// was made, even a failed one, so each method that changes the transform must clear it.
bool RegionClipCanvas::Invert() {
    if (invValid_) return invertible_;
    invValid_ = true;
    const Affine2D& m_ = Transform();
    const double det = m_.a * m_.d - m_.b * m_.c;
    invertible_ = std::isfinite(det) && std::fabs(det) > 1e-300;
    if (!invertible_) return false;
    Affine2D i;
    i.a = m_.d / det;
    i.b = -m_.b / det;
    i.c = -m_.c / det;
    i.d = m_.a / det;
    // The shift is undone after the linear part: a plain translation by (3, 5) inverts to (-3,
    // -5).
    i.e = -(i.a * m_.e + i.c * m_.f);
    i.f = -(i.b * m_.e + i.d * m_.f);
    inv_ = i;
    return true;
}

// Fills ts with the sorted parameters at which a-b has to be split, including 0 and 1, so
// neighbouring entries delimit stretches that do not cross the region's border.
void RegionClipCanvas::CutSegment(const Point& a, const Point& b, std::vector<double>& ts) const {
    ts.clear();
    ts.push_back(0);
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y),
                 y1 = std::max(a.y, b.y);
    for (size_t i = 0; i + 1 < edges_.size(); i += 2) {
        const Point &c = edges_[i], &d = edges_[i + 1];
        // Edges whose bounding box misses the segment's cannot cross it; this cheap test spares
        // most of the divisions on long loops.
        if (std::max(c.x, d.x) < x0 || std::min(c.x, d.x) > x1 || std::max(c.y, d.y) < y0 ||
            std::min(c.y, d.y) > y1)
            continue;
        const double t = Crossing(a, b, c, d);
        if (t > 0) ts.push_back(t);
    }
    ts.push_back(1);
    std::sort(ts.begin(), ts.end());
}

// Collects consecutive inside stretches in run_ and writes each finished run to out_ as a polyline
// of its own, back in emitted coordinates. A line of one point is kept or dropped whole.
void RegionClipCanvas::CutPolyline(const std::vector<Point>& line) {
    auto flush = [&] {
        if (run_.size() >= 2) {
            for (const Point& p : run_) out_.push_back(FromRegion(p));
            outEnds_.push_back(out_.size());
        }
        run_.clear();
    };
    run_.clear();
    if (line.size() == 1) {
        if (Inside(line[0].x, line[0].y)) {
            out_.push_back(FromRegion(line[0]));
            outEnds_.push_back(out_.size());
        }
        return;
    }
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Point a = line[i], b = line[i + 1];
        CutSegment(a, b, ts_);
        for (size_t k = 0; k + 1 < ts_.size(); ++k) {
            const double t0 = ts_[k], t1 = ts_[k + 1];
            if (t1 <= t0 && !(k == 0 && ts_.size() == 2)) continue;
            // One test at the middle settles the whole stretch. The line (-1,1) to (5,1) across
            // the diamond is split at x = 1 and 3; of the middles 0, 2 and 4 only 2 is inside,
            // leaving 1 to 3.
            const double tm = 0.5 * (t0 + t1);
            const Point m{a.x + (b.x - a.x) * tm, a.y + (b.y - a.y) * tm};
            if (Inside(m.x, m.y)) {
                // The start is added only to a new run; otherwise the end of the stretch before is
                // already that point.
                if (run_.empty()) run_.push_back({a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0});
                run_.push_back({a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1});
            } else {
                flush();
            }
        }
    }
    flush();
}

// Returns the pen with its pattern lengths multiplied by patternScale_. The scaled copy is cached
// by the pattern's address, so a pattern must not change while this canvas is in use: the first
// copy would go on being drawn.
Pen RegionClipCanvas::Scaled(const Pen& pen) {
    if (patternScale_ == 1 || !pen.pattern) return pen;
    auto found = scaledPatterns_.find(pen.pattern);
    if (found == scaledPatterns_.end()) {
        LinePattern p = *pen.pattern;
        for (double& e : p.elements) e *= patternScale_;
        p.period *= patternScale_;
        found = scaledPatterns_.emplace(pen.pattern, std::move(p)).first;
    }
    Pen scaled = pen;
    scaled.pattern = &found->second;
    return scaled;
}

void RegionClipCanvas::StrokePlaced(const PlacedShape& s, bool closed, bool, const Pen& pen) {
    const CanvasPoint* p = s.emitted;
    const size_t* ends = s.ends;
    const size_t count = s.count;
    const size_t n = count ? ends[count - 1] : 0;
    // Points are counted before the early returns, so that shapes which turn out invisible still
    // add to the work.
    work_ += n;
    if (empty_ || n == 0 || !Invert()) return;
    const Pen drawn = Scaled(pen);
    // Whole polylines inside the rectangle go on as they are.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (size_t k = 0; k < n; ++k) {
        const Point q = ToRegion(p[k]);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    if (!(x1 >= minX_ && x0 <= maxX_ && y1 >= minY_ && y0 <= maxY_)) return;
    // Only for a rectangle does lying within the bounds mean lying within the region; other
    // regions always take the cutting path.
    if (rect_ && x0 >= minX_ && x1 <= maxX_ && y0 >= minY_ && y1 <= maxY_) {
        inner_.Stroke(p, ends, count, closed, drawn);
        return;
    }
    out_.clear();
    outEnds_.clear();
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t to = ends[i];
        line_.clear();
        for (size_t k = from; k < to; ++k) line_.push_back(ToRegion(p[k]));
        // The closing side becomes an ordinary segment so that it is cut too, and the results go
        // on as open polylines. A loop that starts inside and leaves the region therefore yields
        // separate first and last runs meeting at its start.
        if (closed && to > from + 1) line_.push_back(ToRegion(p[from]));
        if (!line_.empty()) CutPolyline(line_);
        from = to;
    }
    if (!outEnds_.empty()) inner_.Stroke(out_.data(), outEnds_.data(), outEnds_.size(), false, drawn);
}

// Appends the part of one loop within one piece to out_. Cutting by one side after another works
// because a piece is convex; the loop itself need not be.
void RegionClipCanvas::ClipLoop(const std::vector<Point>& loop, const Piece& q) {
    // Sutherland-Hodgman against the piece's four sides, each a function
    // that is not negative inside.
    const double dl = q.xl1 - q.xl0, dr = q.xr1 - q.xr0, h = q.y1 - q.y0;
    auto side = [&](int s, const Point& p) {
        switch (s) {
        case 0: return p.y - q.y0;
        // The sign is turned so that points right of the left side are positive; the default case
        // does the same for points left of the right side.
        case 1: return q.y1 - p.y;
        case 2: return -(dl * (p.y - q.y0) - h * (p.x - q.xl0));
        default: return dr * (p.y - q.y0) - h * (p.x - q.xr0);
        }
    };
    loopA_ = loop;
    for (int s = 0; s < 4 && loopA_.size() >= 3; ++s) {
        loopB_.clear();
        const size_t n = loopA_.size();
        for (size_t i = 0; i < n; ++i) {
            const Point& a = loopA_[i];
            const Point& b = loopA_[(i + 1) % n];
            const double fa = side(s, a), fb = side(s, b);
            if (fa >= 0) loopB_.push_back(a);
            if ((fa >= 0) != (fb >= 0)) {
                // The two values differ in sign, so the divisor is not zero: fa = 3 and fb = -1
                // put the new corner at t = 0.75.
                const double t = fa / (fa - fb);
                loopB_.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
            }
        }
        loopA_.swap(loopB_);
    }
    if (loopA_.size() < 3) return;
    for (const Point& p : loopA_) out_.push_back(FromRegion(p));
    outEnds_.push_back(out_.size());
}

// Clips the shape against each piece it may touch and emits one fill per piece. All loops of the
// shape go into the same fill, so that holes still work under the given rule.
void RegionClipCanvas::FillPlaced(const PlacedShape& s, FillRule rule) {
    const CanvasPoint* p = s.emitted;
    const size_t* ends = s.ends;
    const size_t count = s.count;
    const size_t n = count ? ends[count - 1] : 0;
    work_ += n;
    if (empty_ || n == 0 || !Invert()) return;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (size_t k = 0; k < n; ++k) {
        const Point q = ToRegion(p[k]);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    if (!(x1 >= minX_ && x0 <= maxX_ && y1 >= minY_ && y0 <= maxY_)) return;
    if (rect_ && x0 >= minX_ && x1 <= maxX_ && y0 >= minY_ && y1 <= maxY_) {
        inner_.Fill(p, ends, count, rule);
        return;
    }
    // Pieces that end below the shape are skipped by search, and the loop stops at the first that
    // begins above it.
    auto first = std::lower_bound(pieces_.begin(), pieces_.end(), y0,
                                  [](const Piece& q, double v) { return q.y1 < v; });
    std::vector<Point> loop;
    for (auto it = first; it != pieces_.end() && it->y0 <= y1; ++it) {
        if (std::max(it->xr0, it->xr1) < x0 || std::min(it->xl0, it->xl1) > x1) continue;
        // Every piece visited goes through all points again, so the cost is counted anew for each.
        work_ += n;
        out_.clear();
        outEnds_.clear();
        size_t from = 0;
        for (size_t i = 0; i < count; ++i) {
            loop.clear();
            for (size_t k = from; k < ends[i]; ++k) loop.push_back(ToRegion(p[k]));
            if (loop.size() >= 3) ClipLoop(loop, *it);
            from = ends[i];
        }
        if (!outEnds_.empty()) inner_.Fill(out_.data(), outEnds_.data(), outEnds_.size(), rule);
    }
}

// Keeps or drops each dot whole by its centre. The emitted points are passed on unchanged, so no
// inverse is needed and a flattened transform does not stop dots.
void RegionClipCanvas::DotsPlaced(const PlacedShape& s, float size) {
    const CanvasPoint* p = s.emitted;
    const size_t count = s.Points();
    work_ += count;
    if (empty_ || count == 0) return;
    out_.clear();
    for (size_t k = 0; k < count; ++k) {
        const Point q = ToRegion(p[k]);
        if (Inside(q.x, q.y)) out_.push_back(p[k]);
    }
    if (!out_.empty()) inner_.Dots(out_.data(), out_.size(), size);
}

// The clip goes on uncut: shapes drawn under it are cut to the region by themselves, so both
// limits still hold.
void RegionClipCanvas::ClipPlaced(const PlacedShape& s) {
    work_ += s.Points();
    inner_.BeginClip(s.emitted, s.ends, s.count);
}

void RegionClipCanvas::EndClip() { inner_.EndClip(); }

void RegionClipCanvas::Color(float r, float g, float b) { inner_.Color(r, g, b); }

// Both stacks must move together, as this one places points in the region and the inner one draws
// them. A push leaves the current transform as it was, so the cached inverse stays valid.
void RegionClipCanvas::PushMatrix() {
    Canvas::PushMatrix();
    inner_.PushMatrix();
}

void RegionClipCanvas::PopMatrix() {
    Canvas::PopMatrix();
    // The restored transform may differ from the one the inverse was made for.
    invValid_ = false;
    inner_.PopMatrix();
}

void RegionClipCanvas::Translate(float x, float y) {
    Canvas::Translate(x, y);
    invValid_ = false;
    inner_.Translate(x, y);
}

void RegionClipCanvas::Rotate(float degrees) {
    Canvas::Rotate(degrees);
    invValid_ = false;
    inner_.Rotate(degrees);
}

void RegionClipCanvas::Scale(float sx, float sy) {
    Canvas::Scale(sx, sy);
    invValid_ = false;
    inner_.Scale(sx, sy);
}

// Leaves the picture whole and adds the region to a copy of its clips. The added clip points at
// regionLoop_ and at the local `ends`, so it is valid only during the DrawImage call.
void RegionClipCanvas::ImagePlaced(const PlacedImage& image) {
    if (empty_ || !Invert()) return;
    // The region's loop (the first point of each of its edges) where the
    // picture's corners were emitted.
    regionLoop_.clear();
    for (size_t k = 0; k < edges_.size(); k += 2) regionLoop_.push_back(FromRegion(edges_[k]));
    const size_t ends = regionLoop_.size();
    const CanvasImage& emitted = image.emitted;
    imageClips_.assign(emitted.clips, emitted.clips + emitted.clipCount);
    // The false marks a clip that shows its inside, so the region narrows the picture together
    // with the clips it came with.
    imageClips_.push_back({regionLoop_.data(), &ends, 1, false});
    CanvasImage clipped = emitted;
    clipped.clips = imageClips_.data();
    clipped.clipCount = imageClips_.size();
    work_ += 4 + ends;
    inner_.DrawImage(clipped);
}
