#include "entities/mmMText.h"

#include "entities/TextGlyphRun.h"
#include "entities/DrawPass.h"
#include "render/Canvas.h"
#include "render/Cp1252.h"
#include "render/GlyphCache.h"

#include <cmath>

mmMText::mmMText() {
    type = TypeCode::MText;
    SetInsertionPoint(0, 0);
}

mmMText::mmMText(const std::string& t, const GlyphCache& glyphs) : mmMText(Cp1252ToCodePoints(t), glyphs) {}

mmMText::mmMText(const std::u32string& t, const GlyphCache& glyphs) {
    type = TypeCode::MText;
    text = t;
    firstOffsetX = TextFirstOffsetX(glyphs, text, height);
    firstOffsetY = 0;
    SetInsertionPoint(0, 0);
}

void mmMText::SetText(const std::string& t, const GlyphCache& glyphs) { SetText(Cp1252ToCodePoints(t), glyphs); }

void mmMText::SetText(const std::u32string& t, const GlyphCache& glyphs) {
    if (&t != &text) text = t;
    firstOffsetX = TextFirstOffsetX(glyphs, text, height);
    firstOffsetY = 0;
    if (vertices.empty()) SetInsertionPoint(0, 0);
}

void mmMText::SetInsertionPoint(double x, double y) { SetTextInsertion(*this, x, y); }

void mmMText::ApplyTextColor(uint32_t newRgb, int32_t index) {
    SetColor(newRgb, index);
    if (vertices.empty()) SetInsertionPoint(0, 0);
    for (const auto& c : columns) c->ApplyTextColor(newRgb, index);
}

void mmMText::GrowByColumns() {
    for (const auto& c : columns) {
        const Extents& x = c->extents;
        if (HoldsSomething(x)) Grow(extents, x);
    }
}

void mmMText::AttachmentOffset(int a, double h, double w, double& dx, double& dy) {
    dx = dy = 0;
    if (a >= 1 && a <= 3) dy = -h;
    if (a >= 4 && a <= 6) dy = -h * 0.5;
    if (a == 3 || a == 6 || a == 9) dx = -w;
    if (a == 2 || a == 5 || a == 8) dx = -w * 0.5;
}

// The attachment move and the rotation pivot take the width of the widest
// line, the same in the layout and in every drawing pass, whatever the width
// field holds at the time.
TextFrame mmMText::Frame(const GlyphCache& glyphs, bool lineBreaks) const {
    TextFrame f = MakeTextFrame(glyphs, height, rotation, firstOffsetX, firstOffsetY);
    if (std::isfinite(lineSpacing) && lineSpacing > 0) f.lineAdvance *= std::fmin(4.0, std::fmax(0.25, lineSpacing));
    const double w = TextWidestLine(text, glyphs, f.scale, f.height);
    // A top or middle attachment takes the height of the first line.
    const double first = f.height * MeasureLine(text, 0, f.height, 1.0).tallest;
    AttachmentOffset(attachment, first, std::isfinite(w) ? w : 0.0, f.pivotX, f.pivotY);
    if (backwards) {
        SetTextShape(f, 1.0, 0.0, 2);
        f.pivotX = -f.pivotX;
    }
    f.lineBreaks = lineBreaks;
    return f;
}

// The whole text turns about its insertion point, the attachment move
// included, so the extents below are those of the ink as drawn.
void mmMText::Layout(const GlyphCache& glyphs) {
    const TextFrame f = Frame(glyphs, true);  // the extents of the lines as drawn
    if (!TextFitsNumbers(f, text.size())) {
        width = 0;
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }
    const TextRun run = RunText(text, glyphs, f, nullptr, TextEmit::None);
    width = run.total;
    const double dx = InsertionX() - f.offsetX + f.pivotX, dy = InsertionY() - f.offsetY + f.pivotY;
    extents = {run.frame.minX + dx, run.frame.minY + dy, run.frame.maxX + dx, run.frame.maxY + dy};
    if (!AllFinite(extents)) extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
    for (const auto& c : columns) c->Layout(glyphs);
    GrowByColumns();
}

void mmMText::Settle(DrawPass& pass, float scale) {
    for (const auto& c : columns) c->Settle(pass, scale);
    SettleOwn(pass, scale);
    GrowByColumns();
}

void mmMText::SettleOwn(DrawPass& pass, float scale) {
    const GlyphCache& glyphs = pass.Glyphs(face);
    const double insX = InsertionX(), insY = InsertionY();
    TextFrame f = Frame(glyphs, true);
    SetTextDetail(f, scale);
    if (!std::isfinite(insX) || !std::isfinite(insY) || !TextFitsNumbers(f, text.size())) {
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }
    // Grown by a pixel at the scale measured.
    const double m = (scale > 0 && std::isfinite(scale)) ? 1.0 / scale : 0.0;
    const double dx = insX - f.offsetX + f.pivotX, dy = insY - f.offsetY + f.pivotY;
    const TextRun run = RunText(text, glyphs, f, nullptr, TextEmit::None);
    width = run.line;  // the width of the last line
    extents = {run.frame.minX + dx - m, run.frame.minY + dy - m, run.frame.maxX + dx + m, run.frame.maxY + dy + m};
}

void mmMText::Draw(Canvas& canvas, DrawPass& pass, float scale,
                    double originX, double originY) const {
    DrawOwn(canvas, pass, scale, originX, originY);
    for (const auto& c : columns) c->DrawOwn(canvas, pass, scale, originX, originY);
}

void mmMText::DrawOwn(Canvas& canvas, DrawPass& pass, float scale, double originX, double originY) const {
    const GlyphCache& glyphs = pass.Glyphs(face);
    const double insX = InsertionX(), insY = InsertionY();
    TextFrame f = Frame(glyphs, true);
    SetTextDetail(f, scale);
    if (!std::isfinite(insX) || !std::isfinite(insY) || !TextFitsNumbers(f, text.size())) return;
    // A measuring pass outside block references has nothing to measure
    // (the text settled its extents). Inside a block reference the text
    // draws whatever the canvas: the reference measures what its entities
    // draw, and counts their work alike in every pass.
    if (canvas.Measuring() && pass.active.empty()) return;

    double c[3];
    TextFillColor(pass.Rgb(*this), pass.background, c);
    // Outline in the softened colour: a fixed light or dark grey value.
    double soft[3];
    SoftenedColor(c[0], c[1], c[2], std::fabs(pass.background - 0.25), soft);

    // To the insertion point, moved by the attachment offsets.
    canvas.PushMatrix();
    canvas.Translate(ClampToFloat(insX - originX + f.pivotX), ClampToFloat(insY - originY + f.pivotY));
    TextColors colors;
    for (int k = 0; k < 3; ++k) {
        colors.outline[k] = soft[k];
        colors.fill[k] = c[k];
    }
    colors.background = pass.background;
    TextTarget target{canvas, pass.shape, Pen{pass.DrawnWidth(lineWidth)}};
    DrawTextPasses(target, text, glyphs, f, soft, c, &colors);
    canvas.PopMatrix();
}
