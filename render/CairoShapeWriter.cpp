/*
 * Draws strokes, fills, dots and images into a cairo context, turning points whose y grows upward
 * into page coordinates whose y grows downward. Strokes and union fills are only added to cairo's
 * current path while colour and pen stay the same; Begin paints the collected path through Flush
 * when they change. Every other drawing or clip call flushes first, which keeps the painting
 * order. Clips do not nest, and Finish has to be the last call, since it paints what is still
 * pending and ends an open clip.
 */
#include "render/CairoShapeWriter.h"

#include <cmath>

namespace {

double Round(double v) { return PolylineThinner::Round(v); }

bool Same(const ShapeColor& a, const ShapeColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

// Centres the image on the page. A 500 by 700 image on a 600 by 800 page gives dx_ 50 and dy_ 750,
// so image height 0 lands at page y 750 and height 700 at 50.
CairoShapeWriter::CairoShapeWriter(cairo_t* cr, double pageWidth, double pageHeight, int width, int height)
    : cr_(cr), dx_((pageWidth - width) * 0.5), dy_(pageHeight - (pageHeight - height) * 0.5) {
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

void CairoShapeWriter::Background(const ShapeColor& c) {
    Flush();
    cairo_set_source_rgb(cr_, c.r, c.g, c.b);
    cairo_paint(cr_);
}


// ends holds the index just past each polyline: {3, 3, 7} means points 0 to 2, an empty one that
// is skipped, and points 3 to 6.
void CairoShapeWriter::AddPolylines(const ImagePoint* points, const size_t* ends, size_t count, bool closed) {
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t to = ends[i];
        if (to > from) AddPolyline(points + from, to - from, closed);
        from = to;
    }
}

void CairoShapeWriter::AddPolyline(const ImagePoint* p, size_t n, bool closed) {
    if (n < 2) return;
    thinner_.Walk(
        p, n, dx_, dy_, [&](double x, double y) { cairo_move_to(cr_, x, y); },
        [&](double x, double y) { cairo_line_to(cr_, x, y); });
    if (closed) cairo_close_path(cr_);
}

void CairoShapeWriter::Flush() {
    switch (pending_) {
    case Pending::Stroke: cairo_stroke(cr_); break;
    case Pending::Union: cairo_fill(cr_); break;
    case Pending::None: break;
    }
    // Both cairo calls consume the path. With None here the next Begin cannot take its early
    // return, so it sets colour and pen anew, whatever other calls or a restore did to them
    // meanwhile.
    pending_ = Pending::None;
}

void CairoShapeWriter::Begin(Pending kind, const ShapeColor& color, float width, LineCap cap, LineJoin join) {
    // Widths are compared exactly; a miss only costs an extra paint.
    if (pending_ == kind && Same(color_, color) && width_ == width && cap_ == cap && join_ == join) return;
    Flush();
    pending_ = kind;
    color_ = color;
    width_ = width;
    cap_ = cap;
    join_ = join;
    cairo_set_source_rgb(cr_, color.r, color.g, color.b);
    if (kind == Pending::Stroke) {
        cairo_set_line_width(cr_, width);
        cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr_, join == LineJoin::Miter   ? CAIRO_LINE_JOIN_MITER
                                 : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_ROUND);
        cairo_set_miter_limit(cr_, kMiterLimit);
    }
    // By the winding rule, overlapping loops that run the same way stay filled, where even-odd
    // would open a hole.
    if (kind == Pending::Union) cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void CairoShapeWriter::Stroke(const StrokeShape& s) {
    // Raised to 1 before Begin compares it, so strokes of width 0.3 and 0.8 share one batch.
    const float width = s.width > 1.0f ? s.width : 1.0f;
    Begin(Pending::Stroke, s.color, width, s.cap, s.join);
    AddPolylines(s.points, s.ends, s.count, s.closed);
}

void CairoShapeWriter::Fill(const FillShape& s) {
    if (s.rule == FillShape::Rule::Union) {
        Begin(Pending::Union, s.color, 0);
        AddPolylines(s.points, s.ends, s.count, true);
        return;
    }
    // An even-odd fill is painted by itself: in one path with another shape, their overlap would
    // cancel out.
    Flush();
    cairo_set_source_rgb(cr_, s.color.r, s.color.g, s.color.b);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    AddPolylines(s.points, s.ends, s.count, true);
    cairo_fill(cr_);
}

void CairoShapeWriter::Dots(const DotShape& s) {
    Flush();
    // Dots are squares at least 1 wide: size 0.4 gives half 0.5. All go into one path, and the
    // winding rule keeps overlapping ones filled.
    const double half = (s.size > 1.0f ? s.size : 1.0f) * 0.5;
    cairo_set_source_rgb(cr_, s.color.r, s.color.g, s.color.b);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    for (size_t i = 0; i < s.count; ++i) {
        const double x = s.points[i].x + dx_, y = dy_ - s.points[i].y;
        cairo_rectangle(cr_, Round(x - half), Round(y - half), 2 * half, 2 * half);
    }
    cairo_fill(cr_);
}

void CairoShapeWriter::BeginClip(const ClipShape& area) {
    EndClip();
    // cairo_clip can only narrow the area, so the state is saved for EndClip to bring the wider
    // one back.
    cairo_save(cr_);
    clipped_ = true;
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    AddPolylines(area.points, area.ends, area.count, true);
    cairo_clip(cr_);
}

void CairoShapeWriter::EndClip() {
    // Before the restore, because pending shapes belong inside the clip.
    Flush();
    if (!clipped_) return;
    clipped_ = false;
    cairo_restore(cr_);
}

void CairoShapeWriter::Image(const ImageShape& image) {
    Flush();
    const double W = image.width, H = image.height;
    cairo_matrix_t m;
    // Maps pixel columns and rows to the page: one column is the top edge divided by W, so 200
    // pixels across 100 units step by 0.5. The y parts are negated for the downward axis.
    cairo_matrix_init(&m, (image.topRight.x - image.topLeft.x) / W, -(image.topRight.y - image.topLeft.y) / W,
                      (image.bottomLeft.x - image.topLeft.x) / H, -(image.bottomLeft.y - image.topLeft.y) / H,
                      image.topLeft.x + dx_, dy_ - image.topLeft.y);
    // A placement with no area shows nothing (and would put cairo in error).
    const double det = m.xx * m.yy - m.xy * m.yx;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !image.rgba || image.width == 0 || image.height == 0) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(image.width), int(image.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* in = image.rgba + size_t(y) * image.width * 4;
        // Rows are found by cairo's stride, in bytes, which may be more than 4 times the width.
        uint32_t* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (uint32_t x = 0; x < image.width; ++x, in += 4) {
            uint32_t r = in[0], g = in[1], b = in[2];
            const uint32_t a = in[3];
            // The weights add up to 1000 and the 500 rounds: pure red 255 gives 76, and white
            // stays 255.
            if (image.gray) r = g = b = (299 * r + 587 * g + 114 * b + 500) / 1000;
            // Cairo's pixels are premultiplied by their alpha.
            out[x] = a << 24 | ((r * a + 127) / 255) << 16 | ((g * a + 127) / 255) << 8 | ((b * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(surface);

    cairo_save(cr_);
    // Each pass narrows the area left by the one before, so the image shows only where all clips
    // agree.
    for (size_t c = 0; c < image.clipCount; ++c) {
        const ImageShape::Clip& clip = image.clips[c];
        cairo_new_path(cr_);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        if (clip.outside) {
            // Everything but the loops: a rectangle round the page and them.
            double x0, y0, x1, y1;
            cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
            // With even-odd, a point inside a loop lies in the rectangle as well and drops out.
            // The margin of 1 keeps the rectangle's edge off the visible area.
            cairo_rectangle(cr_, x0 - 1, y0 - 1, x1 - x0 + 2, y1 - y0 + 2);
        }
        size_t from = 0;
        for (size_t i = 0; i < clip.count; ++i) {
            const size_t to = clip.ends[i];
            for (size_t k = from; k < to; ++k) {
                const double x = clip.points[k].x + dx_, y = dy_ - clip.points[k].y;
                if (k == from)
                    cairo_move_to(cr_, x, y);
                else
                    cairo_line_to(cr_, x, y);
            }
            if (to > from) cairo_close_path(cr_);
            from = to;
        }
        cairo_clip(cr_);
    }
    // Only after the clips, whose points are page coordinates. The source is set after it, since
    // cairo fixes a pattern to the matrix in force at that moment.
    cairo_transform(cr_, &m);
    cairo_set_source_surface(cr_, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, 0, W, H);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(surface);
}

void CairoShapeWriter::Finish() { EndClip(); }
