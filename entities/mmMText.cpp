#include "entities/mmMText.h"

#include "entities/TextGlyphRun.h"
#include "render/Canvas.h"
#include "render/GlyphCache.h"

#include <cmath>

mmMText::mmMText() {
    type = TypeCode::MText;
    SetInsertionPoint(0, 0);
}

mmMText::mmMText(const std::string& t, const GlyphCache& glyphs) {
    type = TypeCode::MText;
    text = t;
    firstOffsetX = TextFirstOffsetX(glyphs, text, height);
    firstOffsetY = 0;
    SetInsertionPoint(0, 0);
}

void mmMText::SetText(const std::string& t, const GlyphCache& glyphs) {
    if (&t != &text) text = t;
    firstOffsetX = TextFirstOffsetX(glyphs, text, height);
    firstOffsetY = 0;
    if (vertices.empty()) SetInsertionPoint(0, 0);
}

void mmMText::SetInsertionPoint(double x, double y) {
    const Vertex2 v{x, y};
    if (vertices.empty())
        vertices.push_back(v);
    else
        vertices[0] = v;
    if (grips.empty())
        grips.push_back(v);
    else
        grips[0] = v;
}

void mmMText::ApplyTextColor(uint32_t newRgb, int32_t index) {
    SetColor(newRgb, index);
    if (vertices.empty()) SetInsertionPoint(0, 0);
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
    const double w = TextWidestLine(text, glyphs, f.scale);
    AttachmentOffset(attachment, f.height, std::isfinite(w) ? w : 0.0, f.pivotX, f.pivotY);
    f.lineBreaks = lineBreaks;
    return f;
}

// The whole text turns about its insertion point, the attachment move
// included, so the extents below are those of the ink as drawn.
void mmMText::Layout(const GlyphCache& glyphs) {
    const TextFrame f = Frame(glyphs, false);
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
}

void mmMText::Draw(Canvas& canvas, const BlockTable&, const GlyphCache& glyphs, int, float scale,
                   unsigned, double originX, double originY) {
    const double insX = InsertionX(), insY = InsertionY();
    TextFrame f = Frame(glyphs, true);
    SetTextDetail(f, scale);
    if (!std::isfinite(insX) || !std::isfinite(insY) || !TextFitsNumbers(f, text.size())) {
        extents = {kEmptyMin, kEmptyMin, kEmptyMax, kEmptyMax};
        return;
    }

    const double m = (scale > 0 && std::isfinite(scale)) ? 1.0 / scale : 0.0;
    const double dx = insX - f.offsetX + f.pivotX, dy = insY - f.offsetY + f.pivotY;
    auto drawnExtents = [&](const TextRun& run) {
        width = run.line;  // the width of the last line
        extents = {run.frame.minX + dx - m, run.frame.minY + dy - m, run.frame.maxX + dx + m,
                   run.frame.maxY + dy + m};
    };
    // The measuring pass before a context exists only needs the extents.
    if (dynamic_cast<NullCanvas*>(&canvas)) {
        drawnExtents(RunText(text, glyphs, f, nullptr, TextEmit::None));
        return;
    }

    double c[3] = {(rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0};
    if (c[0] == 1 && c[1] == 1 && c[2] == 1 && background > 0.5) c[0] = c[1] = c[2] = 0;

    // To the insertion point, moved by the attachment offsets.
    canvas.PushMatrix();
    canvas.Translate(ClampToFloat(insX - originX + f.pivotX), ClampToFloat(insY - originY + f.pivotY));

    // Outline in the softened colour: a fixed light or dark grey value.
    double soft[3];
    SoftenedColor(c[0], c[1], c[2], std::fabs(background - 0.25), soft);
    if (f.boxes) {
        drawnExtents(DrawTextBoxes(canvas, text, glyphs, f, soft, c));
        canvas.PopMatrix();
        return;
    }
    canvas.Color(float(soft[0]), float(soft[1]), float(soft[2]));
    RunText(text, glyphs, f, &canvas, TextEmit::Outline);

    // Fill through the stencil.
    canvas.Color(float(c[0]), float(c[1]), float(c[2]));
    canvas.ClearStencil(0);
    canvas.EnableStencil(true);
    canvas.ColorMask(false);
    canvas.StencilFunc(stencil::Never, 0, 1);
    canvas.StencilOp(stencil::Invert);
    drawnExtents(RunText(text, glyphs, f, &canvas, TextEmit::Fill));
    CoverStencil(canvas, extents.minX - insX - f.pivotX, extents.minY - insY - f.pivotY,
                 extents.maxX - insX - f.pivotX, extents.maxY - insY - f.pivotY);
    canvas.PopMatrix();
}

void mmMText::CopyFrom(const mmMText& src, const GlyphCache& glyphs) {
    CopyCommonProperties(src);
    height = src.height;
    firstOffsetX = src.firstOffsetX;
    firstOffsetY = src.firstOffsetY;
    text = src.text;
    rotation = src.rotation;
    width = src.width;
    attachment = src.attachment;  // a copy sits where its source does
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
