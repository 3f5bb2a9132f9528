#include "entities/mmText.h"

#include "entities/TextGlyphRun.h"
#include "render/Canvas.h"
#include "render/GlyphCache.h"

#include <cmath>

mmText::mmText() {
    type = TypeCode::Text;
    SetInsertionPoint(0, 0);
}

mmText::mmText(const std::string& t, const GlyphCache& glyphs) {
    type = TypeCode::Text;
    text = t;
    firstOffsetX = TextFirstOffsetX(glyphs, text, height);
    firstOffsetY = 0;
    SetInsertionPoint(0, 0);
}

void mmText::SetText(const std::string& t, const GlyphCache& glyphs) {
    if (&t != &text) text = t;
    firstOffsetX = TextFirstOffsetX(glyphs, text, height);
    firstOffsetY = 0;
    if (vertices.empty()) SetInsertionPoint(0, 0);
}

void mmText::SetHeight(double h, const GlyphCache& glyphs) {
    height = h;
    SetText(text, glyphs);
}

void mmText::SetInsertionPoint(double x, double y) {
    const Vertex2 v{x, y};
    if (vertices.empty()) {
        vertices.push_back(v);
        if (grips.empty())
            grips.push_back(v);
        else
            grips[0] = v;
    } else {
        vertices[0] = v;
        if (grips.empty())
            grips.push_back(v);
        else
            grips[0] = v;
    }
}

void mmText::ApplyTextColor(uint32_t newRgb, int32_t index) {
    SetColor(newRgb, index);
    if (vertices.empty()) SetInsertionPoint(0, 0);
}

void mmText::Layout(const GlyphCache& glyphs) {
    const TextFrame f = MakeTextFrame(glyphs, height, rotation, firstOffsetX, firstOffsetY);
    if (!TextFitsNumbers(f, text.size())) {
        width = 0;
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }
    const TextRun run = RunText(text, glyphs, f, nullptr, TextEmit::None);
    width = run.total;
    const double dx = InsertionX() - f.offsetX, dy = InsertionY() - f.offsetY;
    extents = {run.frame.minX + dx, run.frame.minY + dy, run.frame.maxX + dx, run.frame.maxY + dy};
    if (!AllFinite(extents)) extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
}

void mmText::Draw(Canvas& canvas, const BlockTable&, const GlyphCache& glyphs, int, float scale,
                  unsigned, double originX, double originY) {
    const double insX = InsertionX(), insY = InsertionY();
    if (!std::isfinite(insX) || !std::isfinite(insY)) {
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }
    const TextFrame f = MakeTextFrame(glyphs, height, rotation, firstOffsetX, firstOffsetY);
    if (!TextFitsNumbers(f, text.size())) {
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }

    double c[3] = {(rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0};
    if (c[0] == 1 && c[1] == 1 && c[2] == 1 && background > 0.5) c[0] = c[1] = c[2] = 0;

    canvas.PushMatrix();
    canvas.Translate(float(insX - originX), float(insY - originY));

    // Outline in the softened colour.
    double soft[3];
    const double v = std::fmax(c[0], std::fmax(c[1], c[2]));
    SoftenedColor(c[0], c[1], c[2], (v + background) / 2, soft);
    canvas.Color(float(soft[0]), float(soft[1]), float(soft[2]));
    canvas.PushMatrix();
    canvas.Translate(float(-f.offsetX), float(-f.offsetY));
    RunText(text, glyphs, f, &canvas, TextEmit::Outline);
    canvas.PopMatrix();

    // Fill: every contour inverts the stencil, then one quad paints the odd cells.
    canvas.Color(float(c[0]), float(c[1]), float(c[2]));
    canvas.PushMatrix();
    canvas.ClearStencil(0);
    canvas.EnableStencil(true);
    canvas.ColorMask(false);
    canvas.StencilFunc(stencil::Never, 0, 1);
    canvas.StencilOp(stencil::Invert);
    canvas.Translate(float(-f.offsetX), float(-f.offsetY));
    const TextRun run = RunText(text, glyphs, f, &canvas, TextEmit::Fill);
    canvas.PopMatrix();
    width = run.total;

    const double m = (scale > 0 && std::isfinite(scale)) ? 1.0 / scale : 0.0;
    const double dx = insX - f.offsetX, dy = insY - f.offsetY;
    extents = {run.frame.minX + dx - m, run.frame.minY + dy - m, run.frame.maxX + dx + m,
               run.frame.maxY + dy + m};
    CoverStencil(canvas, extents.minX - insX, extents.minY - insY, extents.maxX - insX,
                 extents.maxY - insY);
    canvas.PopMatrix();
}

void mmText::CopyFrom(const mmText& src, const GlyphCache& glyphs) {
    CopyCommonProperties(src);
    height = src.height;
    firstOffsetX = src.firstOffsetX;
    firstOffsetY = src.firstOffsetY;
    text = src.text;
    rotation = src.rotation;
    width = src.width;
    if (vertices.empty()) {
        vertices = src.vertices;
        grips = src.grips;
    } else if (vertices.size() <= src.vertices.size()) {
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = src.vertices[i];
        for (size_t i = 0; i < grips.size() && i < src.grips.size(); ++i) grips[i] = src.grips[i];
    }
    Layout(glyphs);
    if (vertices.empty()) SetInsertionPoint(0, 0);
}
