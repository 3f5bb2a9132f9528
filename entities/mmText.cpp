/*
 * Measures and paints one text whose insertion point is its first vertex. The constructors and
 * setters keep the first glyph's offset in step with the text and height, and Frame turns those
 * with the rotation and shape into the frame that Layout, Settle and Draw all start from. Layout
 * measures without a pixel scale, Settle measures at one, and Draw paints with the same frame and
 * detail as Settle, so the settled extents match the drawn glyphs.
 */
#include "entities/mmText.h"

#include "entities/TextGlyphRun.h"
#include "entities/DrawPass.h"
#include "render/Canvas.h"
#include "render/Cp1252.h"
#include "render/GlyphCache.h"

#include <cmath>

mmText::mmText() {
    type = TypeCode::Text;
    SetInsertionPoint(0, 0);
}

mmText::mmText(const std::string& t, const GlyphCache& glyphs) : mmText(Cp1252ToCodePoints(t), glyphs) {}

// The offset is computed with height at its default of 1.0, since the member initialisers run
// before this body. A later change of height has to go through SetHeight, or the offset no longer
// fits the glyphs.
mmText::mmText(const std::u32string& t, const GlyphCache& glyphs) {
    type = TypeCode::Text;
    text = t;
    firstOffsetX = TextFirstOffsetX(glyphs, text, height);
    firstOffsetY = 0;
    SetInsertionPoint(0, 0);
}

void mmText::SetText(const std::string& t, const GlyphCache& glyphs) { SetText(Cp1252ToCodePoints(t), glyphs); }

void mmText::SetText(const std::u32string& t, const GlyphCache& glyphs) {
    // SetHeight passes the member text itself, so the copy onto itself is skipped; the offset is
    // still recomputed.
    if (&t != &text) text = t;
    firstOffsetX = TextFirstOffsetX(glyphs, text, height);
    firstOffsetY = 0;
    // An insertion point already set is kept; only a text without a vertex is placed at 0, 0.
    if (vertices.empty()) SetInsertionPoint(0, 0);
}

void mmText::SetHeight(double h, const GlyphCache& glyphs) {
    // Stored before SetText runs, because SetText derives the first offset from height.
    height = h;
    SetText(text, glyphs);
}

void mmText::SetInsertionPoint(double x, double y) { SetTextInsertion(*this, x, y); }

void mmText::ApplyTextColor(uint32_t newRgb, int32_t index) {
    SetColor(newRgb, index);
    if (vertices.empty()) SetInsertionPoint(0, 0);
}

TextFrame mmText::Frame(const GlyphCache& glyphs) const {
    TextFrame f = MakeTextFrame(glyphs, height, rotation, firstOffsetX, firstOffsetY);
    SetTextShape(f, widthFactor, oblique, generation);
    if (paragraphs) {
        f.lineBreaks = true;
        // The first line's pen start above the last one's.
        f.pivotY = TextLinesDrop(text, f.height, f.lineAdvance);
        // Each line is centred against linesWidth, so the widest line is measured with the same
        // scale and advance factor as the glyphs of this frame.
        f.centreLines = true;
        f.linesWidth = TextWidestLine(text, glyphs, f.scale * f.advanceScale, f.height);
    }
    return f;
}

double mmText::Width(const TextRun& run, const GlyphCache& glyphs, const TextFrame& f) const {
    // Lines side by side would be wider than the text is: the widest one.
    return paragraphs ? TextWidestLine(text, glyphs, f.scale * f.advanceScale, f.height) : run.total;
}

void mmText::Layout(const GlyphCache& glyphs) {
    const TextFrame f = Frame(glyphs);
    // Rejected before any glyph is run: the width becomes 0 and the extents empty, so no stale
    // size survives.
    if (!TextFitsNumbers(f, text.size())) {
        width = 0;
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }
    const TextRun run = RunText(text, glyphs, f, nullptr, TextEmit::None);
    width = Width(run, glyphs, f);
    // The run is measured in the frame's own coordinates and shifted to the drawing here. With
    // insertion x 10, first offset 0.5 and pivot 0 the shift is 9.5, so a run starting at 0.5 gets
    // a minX of 10.
    const double dx = InsertionX() - f.offsetX + f.pivotX, dy = InsertionY() - f.offsetY + f.pivotY;
    extents = {run.frame.minX + dx, run.frame.minY + dy, run.frame.maxX + dx, run.frame.maxY + dy};
    // Layout does not test the insertion point beforehand; a NaN or infinite one shows up in the
    // sums and ends as empty extents.
    if (!AllFinite(extents)) extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
}

void mmText::Settle(DrawPass& pass, float scale) {
    const GlyphCache& glyphs = pass.Glyphs(face);
    const double insX = InsertionX(), insY = InsertionY();
    TextFrame f = Frame(glyphs);
    // Detail depends on the scale and is set exactly as in Draw; leaving it out would measure
    // other outlines than those drawn.
    SetTextDetail(f, scale);
    // Unlike Layout, this exit leaves width at its earlier value and only empties the extents.
    if (!std::isfinite(insX) || !std::isfinite(insY) || !TextFitsNumbers(f, text.size())) {
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }
    // Grown by a pixel at the scale measured.
    const double m = (scale > 0 && std::isfinite(scale)) ? 1.0 / scale : 0.0;
    const double dx = insX - f.offsetX + f.pivotX, dy = insY - f.offsetY + f.pivotY;
    const TextRun run = RunText(text, glyphs, f, nullptr, TextEmit::None);
    width = Width(run, glyphs, f);
    // At scale 4 the margin is 0.25 units on each side; a zero, negative or non-finite scale adds
    // none.
    extents = {run.frame.minX + dx - m, run.frame.minY + dy - m, run.frame.maxX + dx + m, run.frame.maxY + dy + m};
}

void mmText::Draw(Canvas& canvas, DrawPass& pass, float scale,
                   double originX, double originY) const {
    const GlyphCache& glyphs = pass.Glyphs(face);
    const double insX = InsertionX(), insY = InsertionY();
    // This and the other early exits come before PushMatrix, so none of them leaves the canvas
    // with an unmatched matrix.
    if (!std::isfinite(insX) || !std::isfinite(insY)) return;
    TextFrame f = Frame(glyphs);
    SetTextDetail(f, scale);
    if (!TextFitsNumbers(f, text.size())) return;
    // A measuring pass outside block references has nothing to measure
    // (the text settled its extents). Inside a block reference the text
    // draws whatever the canvas: the reference measures what its entities
    // draw, and counts their work alike in every pass.
    if (canvas.Measuring() && pass.active.empty()) return;

    double c[3];
    TextFillColor(pass.Rgb(*this), pass.background, c);
    // Outline in the softened colour.
    double soft[3];
    // The brightest channel stands for the colour's brightness, and the outline aims halfway from
    // it to the background: pure red on background 0 gives (1 + 0) / 2 = 0.5.
    const double v = std::fmax(c[0], std::fmax(c[1], c[2]));
    SoftenedColor(c[0], c[1], c[2], (v + pass.background) / 2, soft);

    canvas.PushMatrix();
    // The origin is subtracted in double before narrowing to float, which keeps small distances
    // exact enough when the coordinates are large.
    canvas.Translate(ClampToFloat(insX - originX + f.pivotX), ClampToFloat(insY - originY + f.pivotY));
    TextTarget target{canvas, pass.shape, Pen{pass.DrawnWidth(lineWidth)}};
    // Only a paragraph text hands over the colour set, which its colour switches need; a plain
    // text is drawn with the two colours alone.
    if (paragraphs) {
        TextColors colors;
        for (int k = 0; k < 3; ++k) {
            colors.outline[k] = soft[k];
            colors.fill[k] = c[k];
        }
        colors.background = pass.background;
        DrawTextPasses(target, text, glyphs, f, soft, c, &colors);
    } else {
        DrawTextPasses(target, text, glyphs, f, soft, c);
    }
    canvas.PopMatrix();
}
