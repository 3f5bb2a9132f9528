// Outlines of one TrueType face, as the platform's rasteriser gives them.
//
// Everything is in font units at the face's own em size (UnitsPerEm), y up,
// the glyph origin on the base line. Outlines are unhinted. The glyph cache
// scales them itself, so every platform hands over the same numbers.
//
// A contour is its start point followed by segments; each segment ends at
// its end point, a conic segment bending through its control point. Conic
// runs come already split at their implied on-curve midpoints, as
// FT_Outline_Decompose and a decoded GGO_NATIVE QSPLINE give them
// (AppendQuadraticSpline does that decoding). A contour is closed
// implicitly: a final straight line back to the start is not listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GlyphOutlinePoint {
    double x = 0, y = 0;
};

struct GlyphSegment {
    enum Kind : uint8_t { Line, Conic };
    Kind kind = Line;
    GlyphOutlinePoint control;  // conic only
    GlyphOutlinePoint end;
};

struct GlyphContour {
    GlyphOutlinePoint start;
    std::vector<GlyphSegment> segments;
};

struct GlyphOutline {
    std::vector<GlyphContour> contours;  // empty for blank glyphs such as the space
    double boxWidth = 0;   // black box
    double boxHeight = 0;
    double originX = 0;    // upper-left corner of the black box from the glyph origin
    double originY = 0;
    double advance = 0;    // horizontal advance
};

// A TrueType face asked for by name. Nothing of a drawing is ever opened by
// its path: `file` is a bare file name, looked up among the installed fonts
// (fontconfig's font folders on Linux, the system's font folder on Windows);
// only `path`, which the user names (a font map entry), is opened as it is.
struct FaceRequest {
    std::string family;  // a family (fontconfig) or face name (GDI)
    std::string file;    // a font file name without folders
    std::string path;    // a file the user named
    bool bold = false;
    bool italic = false;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;

    // Opens this platform's text face ("Arial" or its metric twin), or
    // returns nullptr when none can be found. `file`, when not empty, is the
    // file the user named for it (and the only one tried); without it the
    // PLOTVANE_FONT environment variable names one the same way (Linux).
    static std::unique_ptr<GlyphSource> Open(const std::string& file = std::string());

    // Opens the face a request names: its path; else its file name among the
    // installed fonts; else its family, accepted only when the platform's
    // match is that family or one with its metrics (Liberation Serif for
    // Times New Roman ...), in the weight and slant asked for. nullptr when
    // none is found; `damaged` is then set when a file was found that does
    // not load as a face.
    static std::unique_ptr<GlyphSource> OpenFace(const FaceRequest& request, bool* damaged = nullptr);

    // Opens a face other than those in `open` that has a glyph for the code
    // point, or returns nullptr when the platform knows none. Linux: the face
    // fontconfig matches for a character set holding the character; Windows:
    // the first installed face of a short list covering the scripts.
    // Safe to call from several threads at once.
    static std::unique_ptr<GlyphSource> OpenFallback(uint32_t codePoint,
                                                     const std::vector<const GlyphSource*>& open);

    virtual double UnitsPerEm() const = 0;

    // What tells two faces apart (a file path, a face name).
    virtual std::string FaceKey() const { return std::string(); }

    // What the face is, for the user: family and style, and its file.
    virtual std::string Description() const { return FaceKey(); }

    // Whether the outlines are open strokes of a single-stroke face (drawn
    // as lines at the text's pen) rather than closed contours to fill.
    virtual bool Strokes() const { return false; }

    // Outline and metrics of a Unicode code point; false when the face has
    // no glyph for it (out is then left empty).
    virtual bool Glyph(uint32_t codePoint, GlyphOutline& out) = 0;
};

// Appends the conic segments of one quadratic B-spline run q[0..n-1] that
// follows the contour's current point: every pair of consecutive control
// points meets at its midpoint, and the run ends on q[n-1].
void AppendQuadraticSpline(GlyphContour& contour, const GlyphOutlinePoint* q, size_t n);

// Appends a cubic curve from p0 (the contour's current point) through the
// controls p1, p2 to p3 as two conic segments, one per half of the curve.
void AppendCubicAsConics(GlyphContour& contour, GlyphOutlinePoint p0, GlyphOutlinePoint p1, GlyphOutlinePoint p2,
                         GlyphOutlinePoint p3);

// Whether a face of family `got` is accepted for the family asked for: the
// same name (without case), or a family with its metrics (Liberation Sans
// for Arial, Liberation Serif for Times New Roman ...).
bool FamilyAccepted(const char* got, const std::string& asked);

// A 16.16 fixed-point value (signed integer part, unsigned fraction).
inline double FixedToDouble(int16_t value, uint16_t fract) {
    return double(value) + double(fract) * (1.0 / 65536.0);
}
