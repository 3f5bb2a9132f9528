#include "entities/TextGlyphRun.h"


#include "render/AciPalette.h"
#include "render/DrawingColor.h"
#include "entities/ReaderText.h"
#include "render/Canvas.h"
#include "render/GlyphCache.h"
#include "render/Angles.h"

#include <algorithm>
#include <cmath>

namespace {

double FiniteOr0(double v) { return std::isfinite(v) ? v : 0.0; }

void Widen(Extents& e, double x, double y) {
    e.minX = std::min(e.minX, x);
    e.minY = std::min(e.minY, y);
    e.maxX = std::max(e.maxX, x);
    e.maxY = std::max(e.maxY, y);
}

// The under- and overlines of a run: which are on, and the pen each began
// at. Kept apart from the placing loop, which passes its pen by value.
struct Lining {
    bool on[2] = {false, false};
    bool any = false;
    double startX[2] = {0, 0}, startY[2] = {0, 0};
    double ox = 0, oy = 0, dx = 0, dy = 0, cs = 1, sn = 0, y[2] = {0, 0};

    void Prepare(const TextFrame& f) {
        ox = f.offsetX;
        oy = f.offsetY;
        dx = f.pivotX;
        dy = f.pivotY;
        cs = f.cosine;
        sn = f.sine;
        const double up = f.shapeYY < 0 ? -1.0 : 1.0;
        y[0] = -0.2 * f.height * up;
        y[1] = 1.2 * f.height * up;
    }
    // The point of line k at the pen (penX, penY), in the drawing frame.
    void Point(int k, double penX, double penY, double& outX, double& outY) const {
        const double x = -ox + dx, yy = y[k] - oy + dy;
        outX = cs * x - sn * yy - dx + ox + penX;
        outY = sn * x + cs * yy - dy + oy + penY;
    }
    void End(int k, double penX, double penY, TextRun& run) const {
        double x0, y0, x1, y1;
        Point(k, startX[k], startY[k], x0, y0);
        Point(k, penX, penY, x1, y1);
        if (x0 == x1 && y0 == y1) return;
        run.lines.insert(run.lines.end(), {x0, y0, x1, y1});
        Widen(run.frame, x0, y0);
        Widen(run.frame, x1, y1);
    }
    void Switch(int k, double penX, double penY, TextRun& run) {
        if (on[k]) End(k, penX, penY, run);
        on[k] = !on[k];
        any = on[0] || on[1];
        startX[k] = penX;
        startY[k] = penY;
    }
    void EndAll(double penX, double penY, TextRun& run) const {
        for (int k = 0; k < 2; ++k)
            if (on[k]) End(k, penX, penY, run);
    }
    void Restart(double penX, double penY) {
        for (int k = 0; k < 2; ++k) {
            startX[k] = penX;
            startY[k] = penY;
        }
    }
};

// The stack being placed: its span, the part being placed, the pen and the
// advances at its start and the scale of the part's glyphs.
struct Stacking {
    StackSpan span;
    bool open = false;
    int part = 0;
    double x = 0, y = 0, line = 0, total = 0, factor = 1;
    double penSign = 1, shapeXY = 0, shapeYY = 1, cs = 1, sn = 0;

    void Prepare(const TextFrame& f) {
        penSign = f.penSign;
        shapeXY = f.shapeXY;
        shapeYY = f.shapeYY;
        cs = f.cosine;
        sn = f.sine;
    }
    void Open(const StackSpan& s, double penX, double penY, double runLine, double runTotal) {
        span = s;
        open = true;
        part = 0;
        x = penX;
        y = penY;
        line = runLine;
        total = runTotal;
    }
    // The pen `along` the base line and `up` (in the glyphs' up) from the start.
    void Pen(double along, double up, double& outX, double& outY) const {
        const double tx = penSign * along + shapeXY * up, ty = shapeYY * up;
        outX = x + cs * tx - sn * ty;
        outY = y + sn * tx + cs * ty;
    }
    // The pen and glyph scale (`factor`) of the part, at height h around it.
    void PartPen(double h, double& outX, double& outY) {
        double along = 0, up = part == 0 ? (0.5 + kStackGap) * h : (0.5 - kStackGap - kStackScale) * h;
        factor = kStackScale;
        if (span.kind == kStackFraction) {
            along = (span.width - span.part[part]) / 2;
        } else if (span.kind == kStackDiagonal) {
            along = part == 0 ? 0.0 : part == 1 ? span.part[0] : span.part[0] + span.part[1];
            up = part == 0 ? kDiagonalRaise * h : part == 1 ? 0.0 : -kDiagonalLower * h;
            if (part == 1) factor = 1;
        }
        Pen(along, up, outX, outY);
    }
};

// Hands the shape built so far to the canvas, in its current colour, and
// empties the buffer for the next. `strokes`: the buffer holds the open
// strokes of single-stroke glyphs, drawn as lines at the target's pen.
void EmitShape(TextTarget& t, TextEmit emit, bool boxes, bool strokes = false) {
    DrawPass::ShapeBuffer& b = t.shapes;
    if (!b.ends.empty()) {
        if (strokes && !boxes)
            t.canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, t.pen);
        else if (boxes)
            t.canvas.Fill(b.points.data(), b.ends.data(), b.ends.size(), FillRule::Pieces);
        else if (emit == TextEmit::Fill)
            t.canvas.Fill(b.points.data(), b.ends.data(), b.ends.size(), FillRule::EvenOdd);
        else
            t.canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, t.pen);
    }
    b.Clear();
}

}  // namespace

double TextGlyphScale(const GlyphCache& glyphs, double height) {
    const GlyphRecord* a = glyphs.Find('A');
    if (!a || !(a->boxHeight > 0) || !std::isfinite(height)) return 0.0;
    const double s = height / a->boxHeight;
    return std::isfinite(s) ? s : 0.0;
}

const GlyphRecord* PlacedGlyph(const GlyphCache& glyphs, char32_t c) {
    if (c == kUnderlineSwitch || c == kOverlineSwitch || IsFormatSwitch(c)) return nullptr;
    return glyphs.Find(c);
}

double TextFirstOffsetX(const GlyphCache& glyphs, const std::u32string& text, double height) {
    const GlyphRecord* a = glyphs.Find('A');
    if (!a || !(a->boxHeight > 0) || !std::isfinite(height)) return 0.0;
    // The first placed character; an empty text takes code 0.
    const GlyphRecord* first = nullptr;
    for (char32_t c : text)
        if ((first = PlacedGlyph(glyphs, c)) != nullptr) break;
    if (!first) first = glyphs.Find(0);
    if (!first) return 0.0;
    return FiniteOr0(height * first->originX / a->boxHeight);
}

double SwitchHeightFactor(char32_t c, double height, double current) {
    if (!IsHeightSwitch(c)) return current;
    const double v = double(c & kSwitchValueMask) / 1000.0;
    double factor = v;
    if (c >= kHeightAbsoluteSwitch) {
        if (!(std::fabs(height) > 0) || !std::isfinite(height)) return current;
        factor = v / std::fabs(height);
    }
    return std::isfinite(factor) ? std::fmin(1e4, std::fmax(1e-4, factor)) : current;
}

StackSpan MeasureStack(const std::u32string& text, size_t i, const GlyphCache& glyphs, double advance) {
    StackSpan span;
    span.kind = text[i];
    span.parts = 1;
    const bool diagonal = span.kind == kStackDiagonal;
    const int most = diagonal ? 3 : 2;
    size_t k = i + 1;
    for (; k < text.size(); ++k) {
        const char32_t c = text[k];
        if (c == kStackEnd || IsStackBegin(c) || TextLineBreakAt(text, k)) break;
        if (c == kStackSeparator) {
            if (span.parts < most) ++span.parts;
            continue;
        }
        if (const GlyphRecord* g = PlacedGlyph(glyphs, c))
            span.part[span.parts - 1] += g->advance * advance * (diagonal && span.parts == 2 ? 1.0 : kStackScale);
    }
    span.end = k;
    if (diagonal)
        span.width = span.part[0] + span.part[1] + span.part[2];
    else
        span.width = std::fabs(span.part[0]) >= std::fabs(span.part[1]) ? span.part[0] : span.part[1];
    return span;
}

LineSpan MeasureLine(const std::u32string& text, size_t from, double height, double factor) {
    LineSpan line;
    bool characters = false;
    double tallest = factor;
    for (size_t k = from; k < text.size(); ++k) {
        const char32_t c = text[k];
        if (IsFormatSwitch(c)) {
            factor = SwitchHeightFactor(c, height, factor);
            continue;
        }
        if (const size_t b = TextLineBreakAt(text, k)) {
            line.next = k + b;
            break;
        }
        if (c == kUnderlineSwitch || c == kOverlineSwitch) continue;
        tallest = characters ? std::fmax(tallest, factor) : factor;
        characters = true;
    }
    line.tallest = std::fmax(1.0, tallest);
    line.factorAfter = factor;
    return line;
}

double TextLinesDrop(const std::u32string& text, double height, double lineAdvance) {
    const double unit = FiniteOr0(lineAdvance) * FiniteOr0(height);
    double drop = 0;
    LineSpan line = MeasureLine(text, 0, height, 1.0);
    while (line.next != std::u32string::npos) {
        const LineSpan next = MeasureLine(text, line.next, height, line.factorAfter);
        drop += unit * (kLineBelow * line.tallest + kLineAbove * next.tallest);
        line = next;
    }
    return drop;
}

void TextColors::For(char32_t c, double outOutline[3], double outFill[3]) const {
    const char32_t v = c & kSwitchValueMask;
    if (c == kColorEntitySwitch || !IsColorSwitch(c) || (c < kColorTrueSwitch && (v == 0 || v > 255))) {
        for (int k = 0; k < 3; ++k) {
            outOutline[k] = outline[k];
            outFill[k] = fill[k];
        }
        return;
    }
    uint32_t rgb = 0;
    if (c < kColorTrueSwitch)
        rgb = uint32_t(AciPalette[v][0]) | uint32_t(AciPalette[v][1]) << 8 | uint32_t(AciPalette[v][2]) << 16;
    else
        rgb = TrueColorRgb(v);
    TextFillColor(rgb, background, outFill);
    SoftenedColor(outFill[0], outFill[1], outFill[2], std::fabs(background - 0.25), outOutline);
}

TextFrame MakeTextFrame(const GlyphCache& glyphs, double height, double rotationDegrees,
                        double offsetX, double offsetY) {
    TextFrame f;
    f.height = FiniteOr0(height);
    f.scale = TextGlyphScale(glyphs, f.height);
    f.offsetX = FiniteOr0(offsetX);
    f.offsetY = FiniteOr0(offsetY);
    const double theta = FiniteOr0(rotationDegrees) * kPi / 180.0;
    f.cosine = std::cos(theta);
    f.sine = std::sin(theta);
    return f;
}

void SetTextShape(TextFrame& f, double widthFactor, double obliqueDegrees, int generation) {
    const double wf = (std::isfinite(widthFactor) && widthFactor > 0) ? std::min(widthFactor, 100.0) : 1.0;
    double ob = std::isfinite(obliqueDegrees) ? std::fmod(obliqueDegrees, 360.0) : 0.0;
    if (ob > 180) ob -= 360;
    if (ob < -180) ob += 360;
    ob = std::max(-85.0, std::min(85.0, ob));
    const double mx = (generation & 2) ? -1.0 : 1.0, my = (generation & 4) ? -1.0 : 1.0;
    f.shapeXX = wf * mx;
    f.shapeXY = std::tan(ob * kPi / 180.0) * mx;
    f.shapeYY = my;
    f.advanceScale = wf;
    f.penSign = mx;
    f.offsetX *= wf * mx;
}

void SetTextDetail(TextFrame& f, float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return;
    f.pixel = 1.0 / double(scale);
    f.minStep = 0.25 * f.pixel;
    f.boxes = std::fabs(f.height) * double(scale) < kBoxTextPixels;
}

size_t TextLineBreakAt(const std::u32string& text, size_t i) {
    if (text[i] == '\n') return 1;
    return text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'P' || text[i + 1] == 'p') ? 2 : 0;
}

std::u32string WrapText(const std::u32string& text, const GlyphCache& glyphs, double height, double widthFactor,
                        double width) {
    const double s = std::fabs(TextGlyphScale(glyphs, height)) *
                     ((std::isfinite(widthFactor) && widthFactor > 0) ? widthFactor : 1.0);
    if (!(width > 0) || !std::isfinite(width) || !(s > 0)) return text;
    std::u32string out = text;
    double line = 0;           // advances since the line start
    size_t lastSpace = 0;      // position of the last space of this line, + 1 (0: none)
    double atSpace = 0;        // advances up to and including that space
    double factor = 1;         // the height switches' factor from here on
    for (size_t i = 0; i < out.size(); ++i) {
        const char32_t c = out[i];
        if (c == '\n') {
            line = 0;
            lastSpace = 0;
            continue;
        }
        if (IsHeightSwitch(c)) {
            factor = SwitchHeightFactor(c, height, factor);
            continue;
        }
        double a = 0;
        if (IsStackBegin(c)) {
            // A stack goes whole, as one character of its width.
            const StackSpan stack = MeasureStack(out, i, glyphs, factor * s);
            a = stack.width;
            i = stack.end - 1;
        } else if (const GlyphRecord* g = PlacedGlyph(glyphs, c)) {
            a = factor * s * g->advance;
        }
        if (c == ' ') {
            // A space never overflows a line; it is where the line may end.
            line += a;
            lastSpace = i + 1;
            atSpace = line;
            continue;
        }
        line += a;
        if (line > width && lastSpace != 0) {
            out[lastSpace - 1] = '\n';
            line -= atSpace;
            lastSpace = 0;
        }
    }
    return out;
}

double TextWidestLine(const std::u32string& text, const GlyphCache& glyphs, double scale, double height) {
    // By magnitude: a negative height gives negative advances.
    double widest = 0, line = 0, factor = 1;
    auto endLine = [&] {
        if (std::fabs(line) > std::fabs(widest)) widest = line;
        line = 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (const size_t b = TextLineBreakAt(text, i)) {
            endLine();
            i += b - 1;
            continue;
        }
        if (IsHeightSwitch(text[i])) factor = SwitchHeightFactor(text[i], height, factor);
        if (IsStackBegin(text[i])) {
            const StackSpan stack = MeasureStack(text, i, glyphs, factor * scale);
            line += stack.width;
            i = stack.end - 1;  // the character that ends it comes next
            continue;
        }
        if (const GlyphRecord* g = PlacedGlyph(glyphs, text[i]))
            line += factor * scale * g->advance;
    }
    endLine();
    return widest;
}

double TextLineWidth(const std::u32string& text, size_t from, const GlyphCache& glyphs, double scale,
                     double height, double factor) {
    double line = 0;
    for (size_t i = from; i < text.size(); ++i) {
        if (TextLineBreakAt(text, i)) break;
        if (IsHeightSwitch(text[i])) factor = SwitchHeightFactor(text[i], height, factor);
        if (IsStackBegin(text[i])) {
            const StackSpan stack = MeasureStack(text, i, glyphs, factor * scale);
            line += stack.width;
            i = stack.end - 1;
            continue;
        }
        if (const GlyphRecord* g = PlacedGlyph(glyphs, text[i])) line += factor * scale * g->advance;
    }
    return line;
}

TextRun RunText(const std::u32string& text, const GlyphCache& glyphs, const TextFrame& f,
                TextTarget* target, TextEmit emit, const TextColors* colors) {
    TextRun run;
    // The extents are gathered here, apart from the run (which the lining
    // passes by reference), and handed to it at the end.
    Extents frame = run.frame;
    const double ox = f.offsetX, oy = f.offsetY, cs = f.cosine, sn = f.sine;
    const double penSign = f.penSign;
    double sxx = 0, sxy = 0, syy = 0, advanceScale = 0;
    // A glyph point (gx, gy) lands at (mxx gx + mxy gy + mx0, myx gx + myy gy + my0).
    double mxx = 0, mxy = 0, myx = 0, myy = 0;
    auto setScale = [&](double factor) {
        const double s = f.scale * factor;
        sxx = s * f.shapeXX;
        sxy = s * f.shapeXY;
        syy = s * f.shapeYY;
        advanceScale = s * f.advanceScale;
        mxx = cs * sxx;
        mxy = cs * sxy - sn * syy;
        myx = sn * sxx;
        myy = sn * sxy + cs * syy;
    };
    double heightFactor = 1;
    setScale(heightFactor);
    const double dx = f.pivotX, dy = f.pivotY;
    const double mx0 = cs * (dx - ox) - sn * (dy - oy) - dx + ox, my0 = sn * (dx - ox) + cs * (dy - oy) - dy + oy;
    const bool drawing = target && emit != TextEmit::None;
    const bool boxes = drawing && f.boxes;
    DrawPass::ShapeBuffer* shape = drawing ? &target->shapes : nullptr;
    if (shape) shape->Clear();
    // Whether the shape being built holds single-stroke glyphs: those are
    // stroked in the fill pass (in the text's own colour) and have nothing
    // to outline, so a change of kind hands the shape over first.
    bool shapeStrokes = false;
    const double step = f.minStep > 0 && std::isfinite(f.minStep) ? f.minStep : 0.0;
    // The outline of a glyph box covers half a pixel beyond it.
    const double grow = emit == TextEmit::Outline ? f.pixel * 0.5 : 0.0;
    double penX = 0, penY = 0;

    const size_t n = text.size();
    // Under- and overlining: where each line began (its pen), while it is on.
    Lining lining;
    lining.Prepare(f);
    // The tallest character of the line being placed spaces it from the next.
    LineSpan lineSpan;
    if (f.lineBreaks) lineSpan = MeasureLine(text, 0, f.height, 1.0);
    // Where a centred line starts along the base line.
    const bool centre = f.lineBreaks && f.centreLines && std::isfinite(f.linesWidth);
    auto lineShift = [&](size_t from, double factor) {
        return centre ? (f.linesWidth - TextLineWidth(text, from, glyphs, f.scale * f.advanceScale, f.height, factor)) / 2
                      : 0.0;
    };
    if (centre) {
        const double shift = lineShift(0, 1.0);
        penX += penSign * cs * shift;
        penY += penSign * sn * shift;
        run.line = shift;
    }
    // The stack being placed (kept apart from the pen, as the lining is).
    Stacking stacking;
    stacking.Prepare(f);
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = text[i];
        if (stacking.open && i == stacking.span.end) {
            // On along the base line past the stack's width.
            double x, y;
            stacking.Pen(stacking.span.width, 0, x, y);
            penX = x;
            penY = y;
            run.line = stacking.line + stacking.span.width;
            run.total = stacking.total + stacking.span.width;
            stacking.open = false;
            stacking.factor = 1;
            setScale(heightFactor);
            if (c == kStackEnd) continue;
        }
        if (c == kUnderlineSwitch || c == kOverlineSwitch) {
            lining.Switch(c == kUnderlineSwitch ? 0 : 1, penX, penY, run);
            continue;
        }
        if (IsFormatSwitch(c)) {
            if (IsStackSwitch(c)) {
                double x = penX, y = penY;
                if (IsStackBegin(c)) {
                    stacking.Open(MeasureStack(text, i, glyphs, f.scale * heightFactor * f.advanceScale), x, y,
                                  run.line, run.total);
                    if (stacking.span.kind == kStackFraction) {
                        // The bar on the mid line, over the stack's width.
                        double x0, y0, x1, y1;
                        stacking.Pen(0, 0.5 * f.height * heightFactor, x0, y0);
                        stacking.Pen(stacking.span.width, 0.5 * f.height * heightFactor, x1, y1);
                        run.lines.insert(run.lines.end(), {x0 + mx0, y0 + my0, x1 + mx0, y1 + my0});
                        Widen(run.frame, x0 + mx0, y0 + my0);
                        Widen(run.frame, x1 + mx0, y1 + my0);
                    }
                } else if (!stacking.open || c != kStackSeparator || stacking.part + 1 >= stacking.span.parts) {
                    continue;
                } else {
                    ++stacking.part;
                }
                stacking.PartPen(f.height * heightFactor, x, y);
                penX = x;
                penY = y;
                setScale(heightFactor * stacking.factor);
                continue;
            }
            if (IsHeightSwitch(c)) {
                heightFactor = SwitchHeightFactor(c, f.height, heightFactor);
                setScale(heightFactor * stacking.factor);
            } else if (drawing && colors) {
                double outline[3], fill[3];
                colors->For(c, outline, fill);
                const double* rgb = emit == TextEmit::Fill ? fill : outline;
                EmitShape(*target, emit, boxes, shapeStrokes);
                target->canvas.Color(float(rgb[0]), float(rgb[1]), float(rgb[2]));
            }
            continue;
        }
        size_t lineBreak = 0;
        if (f.lineBreaks && (lineBreak = TextLineBreakAt(text, i)) != 0) {
            if (lining.any) lining.EndAll(penX, penY, run);
            // Back to the line start, one line lower, in the text's own frame:
            // lower by the tallest characters of this line and the next.
            const LineSpan next = MeasureLine(text, i + lineBreak, f.height, heightFactor);
            const double shift = lineShift(i + lineBreak, heightFactor);
            const double mx = penSign * (shift - run.line),
                         my = -FiniteOr0(f.lineAdvance) * f.height *
                              (kLineBelow * lineSpan.tallest + kLineAbove * next.tallest);
            lineSpan = next;
            const double rx = cs * mx - sn * my, ry = sn * mx + cs * my;
            penX += rx;
            penY += ry;
            run.line = shift;
            i += lineBreak - 1;
            if (lining.any) lining.Restart(penX, penY);
            continue;
        }
        const GlyphRecord* g = PlacedGlyph(glyphs, c);
        if (!g) continue;
        double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;  // unrotated box
        // A text too small for its outlines takes each glyph's box instead of
        // walking its points: when drawing, and when measuring an unrotated
        // text (where the box gives the same frame).
        const bool quick = f.boxes && g->hasInk && (boxes || (!drawing && sn == 0 && cs > 0));
        if (quick) {
            for (const double gx : {g->inkMinX, g->inkMaxX})
                for (const double gy : {g->inkMinY, g->inkMaxY}) {
                    const double x = sxx * gx + sxy * gy - ox + dx, y = syy * gy - oy + dy;
                    bx0 = std::min(bx0, x);
                    bx1 = std::max(bx1, x);
                    by0 = std::min(by0, y);
                    by1 = std::max(by1, y);
                }
            for (const double* q : {&bx0, &bx1})
                for (const double* r : {&by0, &by1}) {
                    const double px = cs * *q - sn * *r - dx + ox, py = sn * *q + cs * *r - dy + oy;
                    Widen(frame, px + penX, py + penY);
                }
        }
        // A stroke glyph draws in the fill pass only; boxes are boxes of either kind.
        const bool strokeGlyph = g->strokes && !boxes;
        if (drawing && !boxes && strokeGlyph != shapeStrokes) {
            EmitShape(*target, emit, boxes, shapeStrokes);
            shapeStrokes = strokeGlyph;
        }
        const bool emitContours = drawing && !boxes && !(strokeGlyph && emit == TextEmit::Outline);
        for (const std::vector<GlyphPoint>& contour : g->contours) {
            if (quick) break;
            const bool strip = emitContours;
            double lastX = 0, lastY = 0;
            const size_t count = contour.size();
            for (size_t k = 0; k < count; ++k) {
                const GlyphPoint& p = contour[k];
                // Relative to the pivot, rotated, then back.
                // Shape, offsets and rotation about the pivot as one affine map.
                const double px = mxx * p.x + mxy * p.y + mx0, py = myx * p.x + myy * p.y + my0;
                if (strip) {
                    // The first and the closing point always go.
                    if (k == 0 || k + 1 == count || std::fabs(px - lastX) + std::fabs(py - lastY) >= step) {
                        shape->points.push_back({float(px + penX - ox), float(py + penY - oy)});
                        lastX = px;
                        lastY = py;
                    }
                } else if (boxes) {
                    const double x = sxx * p.x + sxy * p.y - ox + dx, y = syy * p.y - oy + dy;
                    bx0 = std::min(bx0, x);
                    by0 = std::min(by0, y);
                    bx1 = std::max(bx1, x);
                    by1 = std::max(by1, y);
                }
                Widen(frame, px + penX, py + penY);
            }
            if (strip) shape->Close();
        }
        if (boxes && bx0 <= bx1) {
            const double corners[4][2] = {{bx0 - grow, by0 - grow}, {bx1 + grow, by0 - grow},
                                          {bx1 + grow, by1 + grow}, {bx0 - grow, by1 + grow}};
            for (const auto& q : corners) {
                const double px = cs * q[0] - sn * q[1] - dx + ox, py = sn * q[0] + cs * q[1] - dy + oy;
                shape->points.push_back({float(px + penX - ox), float(py + penY - oy)});
            }
            shape->Close();
        }
        const double a = advanceScale * g->advance;
        const double ax = penSign * cs * a, ay = penSign * sn * a;
        penX += ax;
        penY += ay;
        run.total += a;
        run.line += a;
    }
    if (stacking.open) {
        double x, y;
        stacking.Pen(stacking.span.width, 0, x, y);
        penX = x;
        penY = y;
        run.line = stacking.line + stacking.span.width;
        run.total = stacking.total + stacking.span.width;
    }
    if (lining.any) lining.EndAll(penX, penY, run);
    if (shape) EmitShape(*target, emit, boxes, shapeStrokes);
    if (!run.lines.empty()) {  // what the lines reached
        Widen(frame, run.frame.minX, run.frame.minY);
        Widen(frame, run.frame.maxX, run.frame.maxY);
    }
    run.frame = frame;
    // A text without ink measures as its pen start.
    if (run.frame.minX > run.frame.maxX) Widen(run.frame, 0, 0);
    return run;
}

void SoftenedColor(double r, double g, double b, double value, double out[3]) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double sat = mx > 0 ? (mx - mn) / mx : 0.0;
    double hue = 0;
    if (mx > mn) {
        const double d = mx - mn;
        if (mx == r)
            hue = 60.0 * (g - b) / d;
        else if (mx == g)
            hue = 60.0 * (b - r) / d + 120.0;
        else
            hue = 60.0 * (r - g) / d + 240.0;
        if (hue < 0) hue += 360.0;
    }
    const double v = value;
    const double h6 = hue / 60.0;
    int sector = int(std::floor(h6));
    const double frac = h6 - sector;
    sector %= 6;
    const double p = v * (1 - sat), q = v * (1 - sat * frac), t = v * (1 - sat * (1 - frac));
    double rgb[3];
    switch (sector) {
        case 0: rgb[0] = v; rgb[1] = t; rgb[2] = p; break;
        case 1: rgb[0] = q; rgb[1] = v; rgb[2] = p; break;
        case 2: rgb[0] = p; rgb[1] = v; rgb[2] = t; break;
        case 3: rgb[0] = p; rgb[1] = q; rgb[2] = v; break;
        case 4: rgb[0] = t; rgb[1] = p; rgb[2] = v; break;
        default: rgb[0] = v; rgb[1] = p; rgb[2] = q; break;
    }
    for (int i = 0; i < 3; ++i) out[i] = rgb[i];
}

// The under- and overlines of a run, one stroke in the current colour.
void DrawTextLines(TextTarget& t, const TextRun& run, const TextFrame& f) {
    if (run.lines.empty()) return;
    DrawPass::ShapeBuffer& b = t.shapes;
    b.Clear();
    for (size_t i = 0; i + 3 < run.lines.size(); i += 4) {
        b.points.push_back({float(run.lines[i] - f.offsetX), float(run.lines[i + 1] - f.offsetY)});
        b.points.push_back({float(run.lines[i + 2] - f.offsetX), float(run.lines[i + 3] - f.offsetY)});
        b.Close();
    }
    t.canvas.Stroke(b.points.data(), b.ends.data(), b.ends.size(), false, t.pen);
    b.Clear();
}

TextRun DrawTextBoxes(TextTarget& target, const std::u32string& text, const GlyphCache& glyphs,
                      const TextFrame& frame, const double outline[3], const double fill[3],
                      const TextColors* colors) {
    // Two fills, each of one colour (one more for each colour switch).
    Canvas& canvas = target.canvas;
    canvas.Color(float(outline[0]), float(outline[1]), float(outline[2]));
    RunText(text, glyphs, frame, &target, TextEmit::Outline, colors);
    canvas.Color(float(fill[0]), float(fill[1]), float(fill[2]));
    const TextRun run = RunText(text, glyphs, frame, &target, TextEmit::Fill, colors);
    DrawTextLines(target, run, frame);
    return run;
}

bool AllFinite(const Extents& e) {
    return std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) && std::isfinite(e.maxY);
}

bool TextFitsNumbers(const TextFrame& f, size_t n) {
    const double reach = (std::fabs(f.scale) * 4096.0 + std::fabs(f.height) * 2.0) * (double(n) + 1.0) +
                         std::fabs(f.offsetX) + std::fabs(f.pivotX) + std::fabs(f.pivotY);
    return std::isfinite(reach) && reach < 1e30;
}

float ClampToFloat(double v) {
    constexpr double kMax = 3.0e38;
    if (!(v == v)) return 0.0f;
    return float(v > kMax ? kMax : (v < -kMax ? -kMax : v));
}

TextRun DrawTextPasses(TextTarget& target, const std::u32string& text, const GlyphCache& glyphs,
                       const TextFrame& f, const double outline[3], const double fill[3],
                       const TextColors* colors) {
    if (f.boxes) return DrawTextBoxes(target, text, glyphs, f, outline, fill, colors);
    Canvas& canvas = target.canvas;
    canvas.Color(float(outline[0]), float(outline[1]), float(outline[2]));
    RunText(text, glyphs, f, &target, TextEmit::Outline, colors);
    canvas.Color(float(fill[0]), float(fill[1]), float(fill[2]));
    const TextRun run = RunText(text, glyphs, f, &target, TextEmit::Fill, colors);
    DrawTextLines(target, run, f);
    return run;
}

void TextFillColor(uint32_t rgb, double background, double out[3]) {
    const DrawColor c = ChildDrawColor(rgb, background);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
}

void SetTextInsertion(mmObject& text, double x, double y) {
    const Vertex2 v{x, y};
    if (text.vertices.empty())
        text.vertices.push_back(v);
    else
        text.vertices[0] = v;
}

void CopyTextPlacement(mmObject& target, const mmObject& source) {
    if (target.vertices.empty()) {
        target.vertices = source.vertices;
    } else if (target.vertices.size() <= source.vertices.size()) {
        for (size_t i = 0; i < target.vertices.size(); ++i) target.vertices[i] = source.vertices[i];
    }
}
