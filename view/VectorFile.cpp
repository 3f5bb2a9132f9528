/*
 * Draws a drawing onto a cairo SVG or PDF surface that streams its output into an open FILE.
 * PageFor turns the options into a frame, a page in points and a window in whole pixels;
 * DrawOnPage fits the view to them and runs the draw loop through a ShapeCollector into a
 * CairoShapeWriter; Finished closes the surface and settles the result. The order matters:
 * PageFor's call of FrameDrawing settles the drawing that the draw loop then only reads.
 * WriteVector takes these steps once, WritePdfPages repeats the first two for each page on one
 * shared surface, and WriteVectorFile wraps WriteVector in a temporary file.
 */
#include "view/VectorFile.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/DrawingUnits.h"
#include "render/CairoShapeWriter.h"
#include "view/Renderer.h"
#include "render/ShapeCollector.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// Largest page side written, in points (about 35 m).
constexpr double kMaxPagePoints = 100000.0;

// Cairo hands over its output in pieces. A short write becomes an error status that the surface
// keeps, which is how Finished learns of it.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    FILE* file = static_cast<FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceCloser {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextCloser {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
// Covers the exits by exception. The result of fclose is lost here, so WriteVectorFile releases
// the file and closes it itself.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The page (points) and the window (pixels, one a point) the options give.
bool PageFor(DrawingDatabase& db, const VectorOptions& o, Extents& frame, double& pageW, double& pageH, int& W,
             int& H, double& pointsPerUnit, std::string& error) {
    int w = 0, h = 0;
    // FrameDrawing stands first in the condition so that it runs whatever the options are: the
    // frame is needed for a paper size and for a scale too. Its failure ends the work here only
    // when neither of those is given.
    if (!FrameDrawing(db, o.width, o.height, o.keepRatio, frame, w, h) && o.page == PageSize::None &&
        !(o.scale > 0)) {
        error = "no page of that size can be made";
        return false;
    }
    pointsPerUnit = 0;
    if (o.scale > 0) {
        pointsPerUnit = PointsPerUnit(db, o.scale);
        // The negated comparison also turns away NaN, which a plain `<= 0` would let through.
        if (!(pointsPerUnit > 0) || !std::isfinite(pointsPerUnit)) {
            error = "the scale gives no page";
            return false;
        }
    }
    // A paper size wins over everything; a scale given with it still fixes the zoom, not the page.
    // Next comes the frame at the scale: 200 x 100 units at 2 points a unit make a page of 400 x
    // 200 points. Otherwise the image's pixel size is taken as points.
    if (PagePoints(o.page, o.landscape, pageW, pageH)) {
    } else if (pointsPerUnit > 0 && o.width == 0 && o.height == 0) {
        pageW = (frame.maxX - frame.minX) * pointsPerUnit;
        pageH = (frame.maxY - frame.minY) * pointsPerUnit;
    } else {
        pageW = w;
        pageH = h;
    }
    // Written as a negated range so that a NaN side fails as well.
    if (!(pageW >= 1 && pageH >= 1 && pageW <= kMaxPagePoints && pageH <= kMaxPagePoints)) {
        error = "the page would be larger than 100,000 points (or smaller than one)";
        return false;
    }
    // Only the window is rounded; the page keeps its fraction. A4 is about 595.28 x 841.89 points,
    // so its window is 595 x 842.
    W = std::max(1, int(std::lround(pageW)));
    H = std::max(1, int(std::lround(pageH)));
    return true;
}

}  // namespace

// For PageSize::None the outputs stay untouched, and PageFor goes on to its other ways of sizing
// the page.
bool PagePoints(PageSize page, bool landscape, double& width, double& height) {
    double w = 0, h = 0;  // millimetres, portrait
    switch (page) {
    case PageSize::A4: w = 210, h = 297; break;
    case PageSize::A3: w = 297, h = 420; break;
    case PageSize::A2: w = 420, h = 594; break;
    case PageSize::A1: w = 594, h = 841; break;
    case PageSize::A0: w = 841, h = 1189; break;
    case PageSize::Letter: w = 215.9, h = 279.4; break;
    case PageSize::None: return false;
    }
    if (landscape) std::swap(w, h);
    width = w * kPointsPerMillimetre;
    height = h * kPointsPerMillimetre;
    return true;
}

bool ParsePageSize(const std::string& text, PageSize& page) {
    std::string t = text;
    // tolower is undefined for negative values, which a plain char above 127 can have, hence the
    // unsigned char parameter.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const struct {
        const char* name;
        PageSize page;
    } kPages[] = {{"a4", PageSize::A4}, {"a3", PageSize::A3}, {"a2", PageSize::A2},
                  {"a1", PageSize::A1}, {"a0", PageSize::A0}, {"letter", PageSize::Letter}};
    for (const auto& p : kPages)
        if (t == p.name) {
            page = p.page;
            return true;
        }
    return false;
}

// A unit of 1000 mm at 1:100 is 10 mm on paper, about 28.35 points. The scale is not checked here:
// PageFor passes only scales above 0 and tests the result.
double PointsPerUnit(const DrawingDatabase& db, double scale) {
    return MillimetresPerUnit(db.insUnits) / scale * kPointsPerMillimetre;
}

namespace {

// Draws the drawing onto the surface's current page of pageW x pageH points.
VectorResult DrawOnPage(DrawingDatabase& db, cairo_surface_t* surface, const VectorOptions& o, const Extents& frame,
                        double pageW, double pageH, int W, int H, double pointsPerUnit, bool showPage,
                        std::string& error) {
    // A window pixel stands for a point, so points per unit serve as FitView's pixels per unit; 0
    // makes it zoom to fit.
    const View view = FitView(W, H, frame, pointsPerUnit);
    std::unique_ptr<cairo_t, ContextCloser> cr(cairo_create(surface));
    CairoShapeWriter writer(cr.get(), pageW, pageH, W, H);
    if (!o.transparent) writer.Background({db.backgroundRed, db.backgroundGreen, db.backgroundBlue});
    const uint64_t budget = o.maxWork ? o.maxWork : ShapeCollector::WorkBudget(db.entities.size());
    ShapeCollector collector(writer, W, H, 0.0f, ViewShiftY(), budget);
    db.cutShort = DrawLoop(db, view, collector);
    writer.Finish();
    // Ends this page so that the next one starts empty. With a single page, WriteVector leaves
    // that to the finishing of the surface.
    if (showPage) cairo_show_page(cr.get());
    // Tested before cancellation, so a pass that meets both conditions reports TooManyShapes.
    if (collector.Exceeded()) {
        error = "the drawing holds more shapes than a vector file is written with";
        return VectorResult::TooManyShapes;
    }
    if (db.Cancelled()) {
        error = "cancelled";
        return VectorResult::Cancelled;
    }
    return VectorResult::Written;
}

// Finishing makes cairo write what it still holds, so the status is read only afterwards. A
// failure of the drawing itself takes precedence and keeps its own message.
VectorResult Finished(cairo_surface_t* surface, VectorResult drawn, std::string& error) {
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    if (drawn != VectorResult::Written) return drawn;
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return VectorResult::WriteFailed;
    }
    return VectorResult::Written;
}

}  // namespace

VectorResult WriteVector(DrawingDatabase& db, std::FILE* out, VectorFormat format, const VectorOptions& o,
                         std::string& error) {
    Extents frame{};
    double pageW = 0, pageH = 0, pointsPerUnit = 0;
    int W = 0, H = 0;
    // Settled before the surface exists, so NoPage leaves the stream untouched.
    if (!PageFor(db, o, frame, pageW, pageH, W, H, pointsPerUnit, error)) return VectorResult::NoPage;
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface(
        format == VectorFormat::Svg ? cairo_svg_surface_create_for_stream(WriteToFile, out, pageW, pageH)
                                    : cairo_pdf_surface_create_for_stream(WriteToFile, out, pageW, pageH));
    // Cairo wants the version chosen before anything is drawn on the surface.
    if (format == VectorFormat::Svg) cairo_svg_surface_restrict_to_version(surface.get(), CAIRO_SVG_VERSION_1_1);
    const VectorResult drawn = DrawOnPage(db, surface.get(), o, frame, pageW, pageH, W, H, pointsPerUnit, false, error);
    return Finished(surface.get(), drawn, error);
}

VectorResult WritePdfPages(DrawingDatabase& db, std::FILE* out, size_t pages,
                           const std::function<bool(size_t, VectorOptions&)>& page, std::string& error) {
    std::unique_ptr<cairo_surface_t, SurfaceCloser> surface;
    VectorResult drawn = VectorResult::NoPage;
    for (size_t i = 0; i < pages; ++i) {
        VectorOptions o;
        if (!page(i, o)) continue;
        Extents frame{};
        double pageW = 0, pageH = 0, pointsPerUnit = 0;
        int W = 0, H = 0;
        // One page without a valid size ends the whole document, even when earlier pages are
        // already drawn.
        if (!PageFor(db, o, frame, pageW, pageH, W, H, pointsPerUnit, error)) return VectorResult::NoPage;
        // The first page kept creates the surface at its size. Later ones resize it, which must
        // happen after the previous page was shown and before anything is drawn on the new one.
        if (!surface) surface.reset(cairo_pdf_surface_create_for_stream(WriteToFile, out, pageW, pageH));
        else cairo_pdf_surface_set_size(surface.get(), pageW, pageH);
        drawn = DrawOnPage(db, surface.get(), o, frame, pageW, pageH, W, H, pointsPerUnit, true, error);
        // Leaves the loop instead of returning, so that Finished still closes the surface.
        if (drawn != VectorResult::Written) break;
    }
    if (!surface) {
        if (error.empty()) error = "no layout has anything to draw";
        return VectorResult::NoPage;
    }
    return Finished(surface.get(), drawn, error);
}

bool WriteVectorFile(DrawingDatabase& db, const std::string& path, VectorFormat format, const VectorOptions& o,
                     std::string& error) {
    // Beside the target, so that the rename stays within one directory.
    const std::string temporary = path + ".partial";
    std::unique_ptr<FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
    if (!file) {
        error = std::string("cannot create the file: ") + std::strerror(errno);
        return false;
    }
    bool ok = WriteVector(db, file.get(), format, o, error) == VectorResult::Written;
    // Closing flushes the stream's buffer, so a full disk may show only now. The release keeps the
    // deleter from closing the file a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (ok && !closed) {
        ok = false;
        error = std::string("cannot write the file: ") + std::strerror(errno);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = std::string("cannot replace the file: ") + std::strerror(errno);
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}
