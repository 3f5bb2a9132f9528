// A drawing written as a vector file (SVG or PDF): the same frame, fit,
// colours and line widths as its image, fills and texts as filled paths.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class DrawingDatabase;

enum class VectorFormat { Svg, Pdf };
enum class PageSize { None, A4, A3, A2, A1, A0, Letter };

struct VectorOptions {
    // Without a page: the page's size in points, as the image's in pixels
    // (0: from the drawing's aspect; both 0: 1460 wide).
    int width = 0;
    int height = 0;
    bool keepRatio = false;
    // A paper size (portrait unless landscape) instead of width and height.
    PageSize page = PageSize::None;
    bool landscape = false;
    // 1:scale on paper (0: fit the page). One drawing unit is
    // MillimetresPerUnit($INSUNITS) millimetres, divided by the scale, at
    // 72 / 25.4 points a millimetre. Without a page, the page is the
    // drawing's frame at that scale.
    double scale = 0;
    // The work budget of the shapes written; 0: the drawing's
    // (ShapeCollector::WorkBudget of its entities).
    uint64_t maxWork = 0;
    // No background: the page shows what lies under it.
    bool transparent = false;
};

// The paper size in points; false for PageSize::None.
bool PagePoints(PageSize page, bool landscape, double& width, double& height);
// "A4" ... "A0", "Letter" (any case) to a page size; false for anything else.
bool ParsePageSize(const std::string& text, PageSize& page);

// Page points per drawing unit at 1:scale for the drawing's unit.
double PointsPerUnit(const DrawingDatabase& drawing, double scale);

// Writes the drawing to `path` through a temporary file beside it, renamed
// over it only when the whole file was written: a failed conversion leaves
// no file (and an earlier file of that name as it was). False with the
// reason in `error` on failure, including a drawing whose shapes pass the
// work budget.
enum class VectorResult {
    Written,
    NoPage,         // the options give no page
    TooManyShapes,  // the shapes pass the work budget
    WriteFailed,    // the stream took no more
    Cancelled,      // the conversion was cancelled (DrawingDatabase::cancel)
};

// Writes the drawing into an open stream. Anything but Written comes with
// the reason in `error`; the stream then holds part of a file.
VectorResult WriteVector(DrawingDatabase& drawing, std::FILE* out, VectorFormat format,
                         const VectorOptions& options, std::string& error);

// A PDF file of several pages, each sized on its own: before page i,
// `page(i, options)` makes the drawing show what the page holds and sets its
// options, or returns false to leave the page out. NoPage when no page is
// left or one's options give none.
VectorResult WritePdfPages(DrawingDatabase& drawing, std::FILE* out, size_t pages,
                           const std::function<bool(size_t, VectorOptions&)>& page, std::string& error);

bool WriteVectorFile(DrawingDatabase& drawing, const std::string& path, VectorFormat format,
                     const VectorOptions& options, std::string& error);
