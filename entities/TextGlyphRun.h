// Placing the glyphs of a text: shared by mmText and mmMText.
//
// A text is laid out unrotated from its pen start, glyphs side by side by
// their scaled advances, and rotated about its insertion point. In the frame
// the drawing passes use (translated to the insertion point, then by minus
// the first offsets) each glyph point is emitted relative to the pen, and the
// pen moves with one Translate per character.
#pragma once

#include "entities/DrawPass.h"
#include "entities/mmObject.h"
#include "render/Canvas.h"

#include <string>
#include <vector>

class GlyphCache;

struct TextFrame {
    double scale = 0;           // glyph scale: height / box height of "A"
    double height = 0;          // the text height, 0 when it is not a number
    double offsetX = 0, offsetY = 0;  // the first offsets
    double cosine = 1, sine = 0;
    // Offset of the rotation pivot from the pen start (the attachment move of
    // a multi-line text); 0 for a single-line text.
    double pivotX = 0, pivotY = 0;
    // The glyph shape on top of the scale, in the text's own frame: x takes
    // shapeXX * x + shapeXY * y (width factor, slant, mirroring), y takes
    // shapeYY * y (upside down); advances are times `advanceScale` and the
    // pen moves by `penSign` times them (-1: backwards).
    double shapeXX = 1, shapeXY = 0, shapeYY = 1;
    double advanceScale = 1, penSign = 1;
    double lineAdvance = 1.65;  // distance of the lines in text heights
    bool lineBreaks = false;    // '\n', "\P" and "\p" start a new line
    // With line breaks: each line centred in `linesWidth` (advances, as
    // TextWidestLine gives them) instead of starting at the pen start.
    bool centreLines = false;
    double linesWidth = 0;
    // Level of detail of the drawing passes (measuring always uses every
    // point): the size of a pixel in drawing units (0: unknown); emitted
    // contours skip points closer than minStep to the last point sent; with
    // `boxes` each glyph is sent as its black box instead of its contours;
    // with `joinedBoxes` too, the boxes of neighbouring glyphs of a line
    // less than a pixel apart are sent as the one box around them.
    double pixel = 0;
    double minStep = 0;
    bool boxes = false;
    bool joinedBoxes = false;
};

// Texts whose capitals are smaller than this many pixels are drawn as the
// boxes of their glyphs, outline colour then fill colour, each one fill of
// convex pieces: at that size the outlines and fills paint the same few
// pixels, and a drawing of many small texts is drawn many times faster.
constexpr double kBoxTextPixels = 2.0;
// Texts whose capitals are smaller than a pixel show as grey bars along
// their lines: the glyph boxes of a line that lie less than a pixel apart
// are drawn as one box, so that a long text of such a size costs a box a
// word or a line rather than one a character.
constexpr double kJoinedBoxPixels = 0.5;

// Sets the level of detail for drawing at `scale` pixels per drawing unit:
// points closer than a quarter of a pixel are not sent, texts below
// kBoxTextPixels are drawn as glyph boxes and those below kJoinedBoxPixels
// as the boxes of their runs of glyphs.
void SetTextDetail(TextFrame& frame, float scale);

enum class TextEmit { None, Outline, Fill };

// Where a drawing run sends its shapes: the canvas, the pass's scratch
// buffer they are built in, and the pen of the outlines and of the under-
// and overlines.
struct TextTarget {
    Canvas& canvas;
    DrawPass::ShapeBuffer& shapes;
    Pen pen;
};

struct TextRun {
    Extents frame{kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};  // in the drawing frame
    double total = 0;  // sum of the scaled advances of every placed character
    double line = 0;   // the same since the last line break
    // Under- and overlines: x0, y0, x1, y1 of each, in the drawing frame.
    std::vector<double> lines;
};

// Glyph scale for a height: height / box height of "A", or 0 when either is
// unusable (no font, a height that is not a finite number).
double TextGlyphScale(const GlyphCache& glyphs, double height);

// First offset x: the first character's black-box origin scaled to the text.
double TextFirstOffsetX(const GlyphCache& glyphs, const std::u32string& text, double height);

// Gives a frame the shape of a text: width factor (values that are not
// positive finite numbers count as 1), oblique angle in degrees (held
// within +-85), generation flags (2 backwards, 4 upside down). The first
// offset x is scaled and mirrored along.
void SetTextShape(TextFrame& frame, double widthFactor, double obliqueDegrees, int generation);

// Frame for a text; offsets and angles that are not finite count as 0.
TextFrame MakeTextFrame(const GlyphCache& glyphs, double height, double rotationDegrees,
                        double offsetX, double offsetY);

// The record a character is placed with (nullptr without a rebuild and for
// the lining switches, which take no room).
const struct GlyphRecord* PlacedGlyph(const GlyphCache& glyphs, char32_t c);

// The length of the line break at i of a text drawn with line breaks: 1 for
// '\n' (what the MTEXT code stripper makes of "\P"), 2 for "\P" or "\p"
// written in the text itself, 0 for no break.
size_t TextLineBreakAt(const std::u32string& text, size_t i);

// The text with a line break ('\n') in place of the last space before
// every point where a line would grow wider than `width` (the sum of the
// advances at this height and width factor); a word wider than the width
// stays whole on its line. No-break spaces (U+00A0) never break, nor does a
// stack, which counts its width. A width that is not a positive number
// leaves the text as it is. Linear.
std::u32string WrapText(const std::u32string& text, const GlyphCache& glyphs, double height, double widthFactor,
                        double width);

// The sum of scaled advances of the line that starts at `from` (up to its
// line break), height switches and stacks counted as TextWidestLine counts
// them, `factor` the height factor at its start.
double TextLineWidth(const std::u32string& text, size_t from, const GlyphCache& glyphs, double scale,
                     double height, double factor);

// The largest (in magnitude) sum of scaled advances of a line, the lines
// split at the line breaks; the whole text's sum when it has none.
// Height switches scale the advances after them (`height`: the text height);
// a stack counts its width.
double TextWidestLine(const std::u32string& text, const GlyphCache& glyphs, double scale, double height = 0);

// Stacks (the stack switches of entities/ReaderText.h): numerator and
// denominator at kStackScale of the height around them, one above and one
// below the text's mid line (half the height): the numerator's base line
// kStackGap above it, the denominator's top kStackGap below it (in heights).
// A tolerance stack puts its parts flush left, a fraction centres them over
// the wider one with a bar on the mid line; a diagonal one sets the
// numerator raised (base line at kDiagonalRaise), its slash at the full
// height, then the denominator lowered (kDiagonalLower). A stack takes the
// width of its wider part (diagonal: of its three parts) in its line.
constexpr double kStackScale = 0.7;
constexpr double kStackGap = 0.1;
constexpr double kDiagonalRaise = 0.3;
constexpr double kDiagonalLower = 0.1;

// The stack whose opening switch is at `i`: where it ends (its end switch,
// or the line break, next stack or end of text that cuts it short), its
// kind and the advances of its parts, at `advance` per glyph unit of the
// full height (parts scaled as they are drawn).
struct StackSpan {
    size_t end = 0;
    char32_t kind = 0;
    int parts = 0;
    double part[3] = {0, 0, 0};
    double width = 0;
};
StackSpan MeasureStack(const std::u32string& text, size_t i, const GlyphCache& glyphs, double advance);

// Lines of a text drawn with line breaks are spaced by their tallest
// characters: from one base line to the next is the line distance times
// kLineBelow times the tallest height factor of the line above (at least 1)
// plus kLineAbove times that of the line below; lines of one height keep the
// line distance.
constexpr double kLineBelow = 0.65 / 1.65;
constexpr double kLineAbove = 1.0 / 1.65;

// The line that starts at `from` with the height factor `factor`: its
// tallest height factor (at least 1; `height` as SwitchHeightFactor takes
// it), the factor at its end and where the next line starts (npos: none).
struct LineSpan {
    double tallest = 1;
    double factorAfter = 1;
    size_t next = std::u32string::npos;
};
LineSpan MeasureLine(const std::u32string& text, size_t from, double height, double factor);

// How far the last line's base line lies below the first's, in drawing
// units (`lineAdvance`: the line distance in text heights).
double TextLinesDrop(const std::u32string& text, double height, double lineAdvance);

// The glyph height factor a format switch of an MTEXT text gives from its
// place on (`height`: the text height; `current`: the factor before it),
// held within 1e-4 to 1e4.
double SwitchHeightFactor(char32_t formatSwitch, double height, double current);

// The colours of a text drawn with colour switches: the entity's own
// outline and fill, and what a switch's colour becomes by the same rules
// (the fill colour rule on this background, the outline softened from it).
struct TextColors {
    double outline[3] = {0, 0, 0};
    double fill[3] = {0, 0, 0};
    double background = 0;
    void For(char32_t colorSwitch, double outOutline[3], double outFill[3]) const;
};

// Places every character; emits its contours to the target when one is
// given, in the colour current on its canvas, and measures the frame
// extents (a text without ink, such as an empty one, measures as its pen
// start). Outline: the contours as open polylines (each closing on its
// first point) of one stroke; fill: the contours as the loops of one
// even-odd fill; with frame.boxes each glyph's box as a piece of one fill
// of convex pieces instead, grown by half a pixel for the outline.
// Format switches change the glyph scale from their place on, and with
// `colors` the colour: the shape of the stretch before a colour switch is
// emitted in that stretch's colour, and the next stretch starts a shape of
// its own in the switch's colour. Height changes keep the line distance.
TextRun RunText(const std::u32string& text, const GlyphCache& glyphs, const TextFrame& frame,
                TextTarget* target, TextEmit emit, const TextColors* colors = nullptr);

// The outline colour: (r, g, b) with its HSV value replaced by `value`.
void SoftenedColor(double r, double g, double b, double value, double out[3]);

// Draws a text below kBoxTextPixels: its glyph boxes, grown by half a pixel
// in the outline colour, then exact in the fill colour; returns the fill run.
TextRun DrawTextBoxes(TextTarget& target, const std::u32string& text, const GlyphCache& glyphs,
                      const TextFrame& frame, const double outline[3], const double fill[3],
                      const TextColors* colors = nullptr);

// The drawing passes of a text whose pen frame is `frame`, at the canvas's
// current origin: the outline strokes in `outline`, then the even-odd fill
// of the contours in `fill`, then the under- and overlines as strokes in
// the colour the fill ends in; glyph boxes instead below kBoxTextPixels. Returns the
// run of the fill.
TextRun DrawTextPasses(TextTarget& target, const std::u32string& text, const GlyphCache& glyphs,
                       const TextFrame& frame, const double outline[3], const double fill[3],
                       const TextColors* colors = nullptr);

// The fill colour of a text of this RGB word (white on white drawn black),
// as doubles.
void TextFillColor(uint32_t rgb, double background, double out[3]);

// Places a text's insertion point: vertex 0.
void SetTextInsertion(mmObject& text, double x, double y);

// The placement a text copy takes from its source: the whole vertex
// array into an empty target, else as many as the target holds.
void CopyTextPlacement(mmObject& target, const mmObject& source);

bool AllFinite(const Extents& e);

// A double as a float, held to the float range (NaN: 0).
float ClampToFloat(double v);

// Whether every coordinate a text of n characters can reach stays a finite
// number in this frame (a huge height overflows).
bool TextFitsNumbers(const TextFrame& frame, size_t n);
