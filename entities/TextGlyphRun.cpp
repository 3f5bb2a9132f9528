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

// NaN and the infinities become 0, so that one bad input does not spread through the layout sums.
double FiniteOr0(double v) { return std::isfinite(v) ? v : 0.0; }

// On a box whose minimum exceeds its maximum the first point sets all sides. A NaN coordinate
// compares false and leaves the box as it is.
void Widen(Extents& e, double x, double y) {
    e.minX = std::min(e.minX, x);
    e.minY = std::min(e.minY, y);
    e.maxX = std::max(e.maxX, x);
    e.maxY = std::max(e.maxY, y);
}

// The under- and overlines of a run: which are on, and the pen each began
// at. Kept apart from the placing loop, which passes its pen by value.
struct Lining {
    // Index 0 is the underline and index 1 the overline, in the other arrays here too.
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
        // Text flipped upside down has its lower side above the base line, so both heights change
        // sign: height 10 gives -2 and 12, flipped 2 and -12.
        const double up = f.shapeYY < 0 ? -1.0 : 1.0;
        y[0] = -0.2 * f.height * up;
        y[1] = 1.2 * f.height * up;
    }
    // The point of line k at the pen (penX, penY), in the drawing frame.
    void Point(int k, double penX, double penY, double& outX, double& outY) const {
        // Goes to coordinates about the pivot, rotates, and comes back, as RunText does with glyph
        // points, so the lines turn with the letters. The pen is added last because it already
        // moves in rotated directions.
        const double x = -ox + dx, yy = y[k] - oy + dy;
        outX = cs * x - sn * yy - dx + ox + penX;
        outY = sn * x + cs * yy - dy + oy + penY;
    }
    void End(int k, double penX, double penY, TextRun& run) const {
        double x0, y0, x1, y1;
        Point(k, startX[k], startY[k], x0, y0);
        Point(k, penX, penY, x1, y1);
        // A line switched on and off at the same pen has no length and is left out.
        if (x0 == x1 && y0 == y1) return;
        // Four numbers make one segment; DrawTextLines reads them back in that grouping.
        run.lines.insert(run.lines.end(), {x0, y0, x1, y1});
        Widen(run.frame, x0, y0);
        Widen(run.frame, x1, y1);
    }
    // The same character begins and ends a line. A line that is on is stored up to this pen before
    // its start is overwritten.
    void Switch(int k, double penX, double penY, TextRun& run) {
        if (on[k]) End(k, penX, penY, run);
        on[k] = !on[k];
        any = on[0] || on[1];
        startX[k] = penX;
        startY[k] = penY;
    }
    // Leaves the on flags alone, so at a line break the lines go on after Restart has moved their
    // starts.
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
    // The pen and advances as they were at the opening. Closing the stack adds its width to these,
    // so what the parts' glyphs added in between does not count.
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
        // `along` takes the mirror sign but no width factor, since measured widths contain it
        // already; `up` adds the slant. Unrotated, with along 3, up 2, penSign 1, shapeXY 0.5 and
        // shapeYY 1, the pen lands at x + 4, y + 2.
        const double tx = penSign * along + shapeXY * up, ty = shapeYY * up;
        outX = x + cs * tx - sn * ty;
        outY = y + sn * tx + cs * ty;
    }
    // The pen and glyph scale (`factor`) of the part, at height h around it.
    void PartPen(double h, double& outX, double& outY) {
        // The upper part stands kStackGap above the mid line. The lower one is dropped by its own
        // height, kStackScale of h, as well, so that its capitals end the same gap below the mid
        // line.
        double along = 0, up = part == 0 ? (0.5 + kStackGap) * h : (0.5 - kStackGap - kStackScale) * h;
        factor = kStackScale;
        if (span.kind == kStackFraction) {
            // Centres the narrower part over the wider: widths 10 and 4 start at 0 and 3.
            along = (span.width - span.part[part]) / 2;
        } else if (span.kind == kStackDiagonal) {
            // The parts follow one another here: the raised one, the middle one at full size on
            // the base line, then the lowered one. Part 1 must stay at full size in MeasureStack
            // too, or the widths would not match.
            along = part == 0 ? 0.0 : part == 1 ? span.part[0] : span.part[0] + span.part[1];
            up = part == 0 ? kDiagonalRaise * h : part == 1 ? 0.0 : -kDiagonalLower * h;
            if (part == 1) factor = 1;
        }
        Pen(along, up, outX, outY);
    }
};

// Points a text's shape gathers before it goes to the canvas: a long text
// is emitted in pieces between glyphs, so its layout never holds the
// outlines of all its characters at once.
constexpr size_t kShapePiecePoints = size_t(1) << 14;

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

// The glyph scale of a face against the text's own face: the ratio of their
// capitals' heights, so that a face switch keeps the text height.
double FaceRatio(const GlyphCache& own, const GlyphCache& face) {
    if (&own == &face) return 1.0;
    const GlyphRecord* a = own.Find('A');
    const GlyphRecord* b = face.Find('A');
    if (!a || !b || !(a->boxHeight > 0) || !(b->boxHeight > 0)) return 1.0;
    return a->boxHeight / b->boxHeight;
}

// The face a text's glyphs come from at one place of it, as its face
// switches choose.
struct FaceInUse {
    const GlyphCache* glyphs;
    double ratio = 1.0;
    explicit FaceInUse(const GlyphCache& own) : glyphs(&own) {}
    // Takes a face switch; false for any other character.
    bool Take(char32_t c, const GlyphCache& own) {
        if (!IsFaceSwitch(c)) return false;
        glyphs = &own.Face(uint16_t(c & kSwitchValueMask));
        ratio = FaceRatio(own, *glyphs);
        return true;
    }
};

}  // namespace

// The box of 'A' is the unit: height 5 over a box 20 high gives 0.25. A negative height gives a
// negative scale, and 0 means that no usable scale exists.
double TextGlyphScale(const GlyphCache& glyphs, double height) {
    const GlyphRecord* a = glyphs.Find('A');
    // Written as a negated comparison so that a NaN box height is refused along with zero and
    // negative ones.
    if (!a || !(a->boxHeight > 0) || !std::isfinite(height)) return 0.0;
    const double s = height / a->boxHeight;
    return std::isfinite(s) ? s : 0.0;
}

// Null for control characters as well as for those the cache does not find; callers skip both
// without moving the pen.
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
    // The glyph's origin at the scale of TextGlyphScale: height 5, origin 2 and box 20 give 0.5.
    return FiniteOr0(height * first->originX / a->boxHeight);
}

// The result replaces the current factor instead of multiplying it, so switches do not build up.
double SwitchHeightFactor(char32_t c, double height, double current) {
    if (!IsHeightSwitch(c)) return current;
    // The switch carries thousandths: 2500 means 2.5. As a relative switch that is the factor
    // itself; as an absolute one on text of height 5 it gives 0.5.
    const double v = double(c & kSwitchValueMask) / 1000.0;
    double factor = v;
    if (c >= kHeightAbsoluteSwitch) {
        // An absolute height cannot be expressed as a factor of a zero or non-finite height, so
        // the switch has no effect.
        if (!(std::fabs(height) > 0) || !std::isfinite(height)) return current;
        factor = v / std::fabs(height);
    }
    // The limits keep a switch of value 0 from collapsing the text: it gives 1e-4.
    return std::isfinite(factor) ? std::fmin(1e4, std::fmax(1e-4, factor)) : current;
}

// text[i] must be the character that begins the stack, and `advance` the length of one glyph unit
// with the height factor in it. The end is at least i + 1, so a caller that goes on from end - 1
// moves forward.
StackSpan MeasureStack(const std::u32string& text, size_t i, const GlyphCache& glyphs, double advance) {
    StackSpan span;
    span.kind = text[i];
    span.parts = 1;
    const bool diagonal = span.kind == kStackDiagonal;
    const int most = diagonal ? 3 : 2;
    size_t k = i + 1;
    for (; k < text.size(); ++k) {
        const char32_t c = text[k];
        // Besides the end character, a line break, another stack's beginning or the end of the
        // text closes the stack. `end` is the index of that character, which is not part of the
        // stack.
        if (c == kStackEnd || IsStackBegin(c) || TextLineBreakAt(text, k)) break;
        if (c == kStackSeparator) {
            // Separators beyond the last part are dropped and the text after them joins that part;
            // RunText ignores the same ones.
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

// `factor` is the height factor in force where the line starts. Without a break `next` keeps its
// default, which TextLinesDrop reads as the last line.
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
        // The first character replaces the factor the line began with. After a line at factor 2,
        // one that switches to 1.5 before its first character measures 1.5, not 2. A line without
        // characters keeps its starting factor.
        tallest = characters ? std::fmax(tallest, factor) : factor;
        characters = true;
    }
    // Small characters do not draw the lines closer than those of factor 1.
    line.tallest = std::fmax(1.0, tallest);
    line.factorAfter = factor;
    return line;
}

// Adds up the same steps that RunText takes at its line breaks: the share below one line and the
// share above the next, by the tallest character of either. A single line gives 0.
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
    // The switch back to the entity's colour, other characters, and indices outside 1 to 255 take
    // the text's own pair of colours; this also keeps the palette lookup below in range.
    if (c == kColorEntitySwitch || !IsColorSwitch(c) || (c < kColorTrueSwitch && (v == 0 || v > 255))) {
        for (int k = 0; k < 3; ++k) {
            outOutline[k] = outline[k];
            outFill[k] = fill[k];
        }
        return;
    }
    // Packed with the first palette byte lowest: 255, 128, 0 becomes 0x0080FF.
    uint32_t rgb = 0;
    if (c < kColorTrueSwitch)
        rgb = uint32_t(AciPalette[v][0]) | uint32_t(AciPalette[v][1]) << 8 | uint32_t(AciPalette[v][2]) << 16;
    else
        rgb = TrueColorRgb(v);
    TextFillColor(rgb, background, outFill);
    // The outline keeps the hue and saturation of the fill, with a brightness tied to the
    // background: 0.25 on 0 and 0.75 on 1.
    SoftenedColor(outFill[0], outFill[1], outFill[2], std::fabs(background - 0.25), outOutline);
}

// Non-finite arguments count as 0. Shape, pivot and detail keep their defaults until they are set.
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

// Call it once for a frame made by MakeTextFrame: the offset is scaled in place, so a second call
// would scale it again.
void SetTextShape(TextFrame& f, double widthFactor, double obliqueDegrees, int generation) {
    const double wf = (std::isfinite(widthFactor) && widthFactor > 0) ? std::min(widthFactor, 100.0) : 1.0;
    double ob = std::isfinite(obliqueDegrees) ? std::fmod(obliqueDegrees, 360.0) : 0.0;
    // Folds the angle to the nearer side of zero, so 350 becomes -10. The clamp that follows keeps
    // the tangent from growing without bound near 90 degrees.
    if (ob > 180) ob -= 360;
    if (ob < -180) ob += 360;
    ob = std::max(-85.0, std::min(85.0, ob));
    // Bit 2 mirrors left to right and bit 4 upside down.
    const double mx = (generation & 2) ? -1.0 : 1.0, my = (generation & 4) ? -1.0 : 1.0;
    f.shapeXX = wf * mx;
    f.shapeXY = std::tan(ob * kPi / 180.0) * mx;
    f.shapeYY = my;
    // Stays positive for mirrored text; the direction of travel is in penSign, so line widths do
    // not change with mirroring.
    f.advanceScale = wf;
    f.penSign = mx;
    f.offsetX *= wf * mx;
}

void SetTextDetail(TextFrame& f, float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return;
    f.pixel = 1.0 / double(scale);
    f.minStep = 0.25 * f.pixel;
    f.boxes = std::fabs(f.height) * double(scale) < kBoxTextPixels;
    f.joinedBoxes = std::fabs(f.height) * double(scale) < kJoinedBoxPixels;
}

// Gives the number of characters the break takes, 0 for none. i must lie inside the text; a
// backslash at its very end is no break.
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
    FaceInUse face(glyphs);
    for (size_t i = 0; i < out.size(); ++i) {
        const char32_t c = out[i];
        if (c == '\n') {
            line = 0;
            lastSpace = 0;
            continue;
        }
        if (face.Take(c, glyphs)) continue;
        if (IsHeightSwitch(c)) {
            factor = SwitchHeightFactor(c, height, factor);
            continue;
        }
        double a = 0;
        if (IsStackBegin(c)) {
            // A stack goes whole, as one character of its width.
            const StackSpan stack = MeasureStack(out, i, *face.glyphs, factor * s * face.ratio);
            a = stack.width;
            i = stack.end - 1;
        } else if (const GlyphRecord* g = PlacedGlyph(*face.glyphs, c)) {
            a = factor * s * face.ratio * g->advance;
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
    FaceInUse face(glyphs);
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
        if (face.Take(text[i], glyphs)) continue;
        if (IsHeightSwitch(text[i])) factor = SwitchHeightFactor(text[i], height, factor);
        if (IsStackBegin(text[i])) {
            const StackSpan stack = MeasureStack(text, i, *face.glyphs, factor * scale * face.ratio);
            line += stack.width;
            i = stack.end - 1;  // the character that ends it comes next
            continue;
        }
        if (const GlyphRecord* g = PlacedGlyph(*face.glyphs, text[i]))
            line += factor * scale * face.ratio * g->advance;
    }
    endLine();
    return widest;
}

double TextLineWidth(const std::u32string& text, size_t from, const GlyphCache& glyphs, double scale,
                     double height, double factor) {
    double line = 0;
    FaceInUse face(glyphs);
    for (size_t i = from; i < text.size(); ++i) {
        if (TextLineBreakAt(text, i)) break;
        if (face.Take(text[i], glyphs)) continue;
        if (IsHeightSwitch(text[i])) factor = SwitchHeightFactor(text[i], height, factor);
        if (IsStackBegin(text[i])) {
            const StackSpan stack = MeasureStack(text, i, *face.glyphs, factor * scale * face.ratio);
            line += stack.width;
            i = stack.end - 1;
            continue;
        }
        if (const GlyphRecord* g = PlacedGlyph(*face.glyphs, text[i])) line += factor * scale * face.ratio * g->advance;
    }
    return line;
}

namespace {

// One run over a text, in named stages: the pen walks the characters, the
// switches change the height, colour, lining and stacks, line breaks move
// the pen to the next line, and each glyph is measured and, when drawing,
// emitted as its outline points or its box.
class TextRunner {
public:
    TextRunner(const std::u32string& text, const GlyphCache& glyphs, const TextFrame& f, TextTarget* target,
               TextEmit emit, const TextColors* colors)
        : text_(text), glyphs_(glyphs), f_(f), target_(target), emit_(emit), colors_(colors) {
        // The extents are gathered apart from the run (which the lining
        // passes by reference), and handed to it at the end.
        frame_ = run_.frame;
        SetScale(heightFactor_);
        const double dx = f.pivotX, dy = f.pivotY;
        mx0_ = cs_ * (dx - ox_) - sn_ * (dy - oy_) - dx + ox_;
        my0_ = sn_ * (dx - ox_) + cs_ * (dy - oy_) - dy + oy_;
        shape_ = drawing_ ? &target->shapes : nullptr;
        if (shape_) shape_->Clear();
    }

    TextRun Run() {
        StartLines();
        for (size_t i = 0; i < text_.size(); ++i) {
            const char32_t c = text_[i];
            if (stacking_.open && i == stacking_.span.end) {
                EndStack();
                if (c == kStackEnd) continue;
            }
            if (c == kUnderlineSwitch || c == kOverlineSwitch) {
                lining_.Switch(c == kUnderlineSwitch ? 0 : 1, penX_, penY_, run_);
                continue;
            }
            if (IsFormatSwitch(c)) {
                FormatSwitch(i, c);
                continue;
            }
            if (LineBreak(i)) continue;
            if (const GlyphRecord* g = PlacedGlyph(*face_.glyphs, c)) PlaceGlyph(*g);
        }
        return Finish();
    }

private:
    // The glyph map of the current height: a glyph point (gx, gy) lands at
    // (mxx gx + mxy gy + mx0, myx gx + myy gy + my0).
    void SetScale(double factor) {
        const double s = f_.scale * factor * face_.ratio;
        sxx_ = s * f_.shapeXX;
        sxy_ = s * f_.shapeXY;
        syy_ = s * f_.shapeYY;
        advanceScale_ = s * f_.advanceScale;
        mxx_ = cs_ * sxx_;
        mxy_ = cs_ * sxy_ - sn_ * syy_;
        myx_ = sn_ * sxx_;
        myy_ = sn_ * sxy_ + cs_ * syy_;
    }

    // Where a centred line starts along the base line.
    double LineShift(size_t from, double factor) const {
        return centre_ ? (f_.linesWidth - TextLineWidth(text_, from, glyphs_, f_.scale * f_.advanceScale, f_.height, factor)) / 2
                       : 0.0;
    }

    // The lining, the first line's span and the start of a centred line.
    void StartLines() {
        lining_.Prepare(f_);
        if (f_.lineBreaks) lineSpan_ = MeasureLine(text_, 0, f_.height, 1.0);
        if (centre_) {
            const double shift = LineShift(0, 1.0);
            penX_ += f_.penSign * cs_ * shift;
            penY_ += f_.penSign * sn_ * shift;
            run_.line = shift;
        }
        stacking_.Prepare(f_);
    }

    // The pen on along the base line past the stack's width.
    void PastStack() {
        double x, y;
        stacking_.Pen(stacking_.span.width, 0, x, y);
        penX_ = x;
        penY_ = y;
        run_.line = stacking_.line + stacking_.span.width;
        run_.total = stacking_.total + stacking_.span.width;
    }

    // The stack ends: on past it at the height before it.
    void EndStack() {
        PastStack();
        stacking_.open = false;
        stacking_.factor = 1;
        SetScale(heightFactor_);
    }

    // A stack switch, a face, a height or (when drawing in colours) a colour.
    void FormatSwitch(size_t i, char32_t c) {
        if (IsStackSwitch(c)) {
            StackSwitch(i, c);
            return;
        }
        if (face_.Take(c, glyphs_)) {
            SetScale(heightFactor_ * stacking_.factor);
        } else if (IsHeightSwitch(c)) {
            heightFactor_ = SwitchHeightFactor(c, f_.height, heightFactor_);
            SetScale(heightFactor_ * stacking_.factor);
        } else if (drawing_ && colors_ && IsColorSwitch(c)) {
            double outline[3], fill[3];
            colors_->For(c, outline, fill);
            const double* rgb = emit_ == TextEmit::Fill ? fill : outline;
            Emit();
            target_->canvas.Color(float(rgb[0]), float(rgb[1]), float(rgb[2]));
        }
    }

    // A stack opens (a fraction gets its bar on the mid line) or moves on
    // to its next part.
    void StackSwitch(size_t i, char32_t c) {
        double x = penX_, y = penY_;
        if (IsStackBegin(c)) {
            stacking_.Open(MeasureStack(text_, i, *face_.glyphs, f_.scale * heightFactor_ * f_.advanceScale * face_.ratio),
                           x, y, run_.line, run_.total);
            if (stacking_.span.kind == kStackFraction) {
                // The bar on the mid line, over the stack's width.
                double x0, y0, x1, y1;
                stacking_.Pen(0, 0.5 * f_.height * heightFactor_, x0, y0);
                stacking_.Pen(stacking_.span.width, 0.5 * f_.height * heightFactor_, x1, y1);
                run_.lines.insert(run_.lines.end(), {x0 + mx0_, y0 + my0_, x1 + mx0_, y1 + my0_});
                Widen(run_.frame, x0 + mx0_, y0 + my0_);
                Widen(run_.frame, x1 + mx0_, y1 + my0_);
            }
        } else if (!stacking_.open || c != kStackSeparator || stacking_.part + 1 >= stacking_.span.parts) {
            return;
        } else {
            ++stacking_.part;
        }
        stacking_.PartPen(f_.height * heightFactor_, x, y);
        penX_ = x;
        penY_ = y;
        SetScale(heightFactor_ * stacking_.factor);
    }

    // A line break at i: back to the line start, one line lower, in the
    // text's own frame (lower by the tallest characters of this line and
    // the next); i moves to the break's last character.
    bool LineBreak(size_t& i) {
        size_t lineBreak = 0;
        if (!f_.lineBreaks || (lineBreak = TextLineBreakAt(text_, i)) == 0) return false;
        if (shape_) FlushBox();
        if (lining_.any) lining_.EndAll(penX_, penY_, run_);
        const LineSpan next = MeasureLine(text_, i + lineBreak, f_.height, heightFactor_);
        const double shift = LineShift(i + lineBreak, heightFactor_);
        const double mx = f_.penSign * (shift - run_.line),
                     my = -FiniteOr0(f_.lineAdvance) * f_.height *
                          (kLineBelow * lineSpan_.tallest + kLineAbove * next.tallest);
        lineSpan_ = next;
        const double rx = cs_ * mx - sn_ * my, ry = sn_ * mx + cs_ * my;
        penX_ += rx;
        penY_ += ry;
        run_.line = shift;
        i += lineBreak - 1;
        if (lining_.any) lining_.Restart(penX_, penY_);
        return true;
    }

    // A glyph at the pen: measured, emitted when drawing, the pen moved on.
    void PlaceGlyph(const GlyphRecord& g) {
        const double dx = f_.pivotX, dy = f_.pivotY;
        double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;  // unrotated box
        // A text too small for its outlines takes each glyph's box instead of
        // walking its points when drawing; measuring an unrotated text of any
        // size takes the box too (it gives the same frame).
        const bool quick = g.hasInk && (boxes_ || (!drawing_ && sn_ == 0 && cs_ > 0));
        if (quick && sxy_ == 0 && sn_ == 0 && cs_ > 0) {
            // Unsheared and unturned (most texts): two corners give the box.
            const double xa = sxx_ * g.inkMinX - ox_ + dx, xb = sxx_ * g.inkMaxX - ox_ + dx;
            const double ya = syy_ * g.inkMinY - oy_ + dy, yb = syy_ * g.inkMaxY - oy_ + dy;
            bx0 = std::min(xa, xb);
            bx1 = std::max(xa, xb);
            by0 = std::min(ya, yb);
            by1 = std::max(ya, yb);
            Widen(frame_, bx0 - dx + ox_ + penX_, by0 - dy + oy_ + penY_);
            Widen(frame_, bx1 - dx + ox_ + penX_, by1 - dy + oy_ + penY_);
        } else if (quick) {
            for (const double gx : {g.inkMinX, g.inkMaxX})
                for (const double gy : {g.inkMinY, g.inkMaxY}) {
                    const double x = sxx_ * gx + sxy_ * gy - ox_ + dx, y = syy_ * gy - oy_ + dy;
                    bx0 = std::min(bx0, x);
                    bx1 = std::max(bx1, x);
                    by0 = std::min(by0, y);
                    by1 = std::max(by1, y);
                }
            for (const double* q : {&bx0, &bx1})
                for (const double* r : {&by0, &by1}) {
                    const double px = cs_ * *q - sn_ * *r - dx + ox_, py = sn_ * *q + cs_ * *r - dy + oy_;
                    Widen(frame_, px + penX_, py + penY_);
                }
        }
        // A stroke glyph draws in the fill pass only; boxes are boxes of either kind.
        const bool strokeGlyph = g.strokes && !boxes_;
        if (drawing_ && !boxes_ && strokeGlyph != shapeStrokes_) {
            Emit();
            shapeStrokes_ = strokeGlyph;
        }
        const bool emitContours = drawing_ && !boxes_ && !(strokeGlyph && emit_ == TextEmit::Outline);
        if (!quick)
            for (const std::vector<GlyphPoint>& contour : g.contours) Contour(contour, emitContours, bx0, by0, bx1, by1);
        if (boxes_ && bx0 <= bx1) GlyphBox(bx0, by0, bx1, by1);
        // A long text goes to the canvas in pieces between glyphs.
        if (shape_ && shape_->points.size() >= kShapePiecePoints) Emit();
        const double a = advanceScale_ * g.advance;
        const double ax = f_.penSign * cs_ * a, ay = f_.penSign * sn_ * a;
        penX_ += ax;
        penY_ += ay;
        run_.total += a;
        run_.line += a;
    }

    // One contour of a glyph: its points measured and, when drawing it,
    // emitted (points closer than the step to the last one left out), or
    // taken into the glyph's box when drawing boxes.
    void Contour(const std::vector<GlyphPoint>& contour, bool strip, double& bx0, double& by0, double& bx1,
                 double& by1) {
        const double dx = f_.pivotX, dy = f_.pivotY;
        double lastX = 0, lastY = 0;
        const size_t count = contour.size();
        for (size_t k = 0; k < count; ++k) {
            const GlyphPoint& p = contour[k];
            // Shape, offsets and rotation about the pivot as one affine map.
            const double px = mxx_ * p.x + mxy_ * p.y + mx0_, py = myx_ * p.x + myy_ * p.y + my0_;
            if (strip) {
                // The first and the closing point always go.
                if (k == 0 || k + 1 == count || std::fabs(px - lastX) + std::fabs(py - lastY) >= step_) {
                    shape_->points.push_back({float(px + penX_ - ox_), float(py + penY_ - oy_)});
                    lastX = px;
                    lastY = py;
                }
            } else if (boxes_) {
                const double x = sxx_ * p.x + sxy_ * p.y - ox_ + dx, y = syy_ * p.y - oy_ + dy;
                bx0 = std::min(bx0, x);
                by0 = std::min(by0, y);
                bx1 = std::max(bx1, x);
                by1 = std::max(by1, y);
            }
            Widen(frame_, px + penX_, py + penY_);
        }
        if (strip) shape_->Close();
    }

    // The shape built so far goes to the canvas, the glyphs' box waiting to
    // be joined with it.
    void Emit() {
        FlushBox();
        EmitShape(*target_, emit_, boxes_, shapeStrokes_);
    }

    // A glyph's box (unturned, relative to the pen): with joined boxes it
    // joins the waiting box when the two lie less than a pixel apart, else
    // the waiting one goes into the shape and this one waits.
    void GlyphBox(double bx0, double by0, double bx1, double by1) {
        if (!f_.joinedBoxes || emit_ != TextEmit::Outline) {
            Box(bx0, by0, bx1, by1, penX_, penY_);
            return;
        }
        // The pen in the unturned frame: the box without it.
        const double ux = cs_ * penX_ + sn_ * penY_, uy = cs_ * penY_ - sn_ * penX_;
        bx0 += ux;
        bx1 += ux;
        by0 += uy;
        by1 += uy;
        const double gap = f_.pixel;
        if (joined_ && bx0 <= joinedBox_.maxX + gap && bx1 >= joinedBox_.minX - gap &&
            by0 <= joinedBox_.maxY + gap && by1 >= joinedBox_.minY - gap) {
            Widen(joinedBox_, bx0, by0);
            Widen(joinedBox_, bx1, by1);
            return;
        }
        FlushBox();
        joined_ = true;
        joinedBox_ = {bx0, by0, bx1, by1};
    }

    // The waiting box, if any, into the shape.
    void FlushBox() {
        if (!joined_) return;
        joined_ = false;
        Box(joinedBox_.minX, joinedBox_.minY, joinedBox_.maxX, joinedBox_.maxY, 0, 0);
    }

    // A box (grown by the outline's half pixel), turned with the text and
    // moved to the pen (penX, penY).
    void Box(double bx0, double by0, double bx1, double by1, double penX, double penY) {
        const double dx = f_.pivotX, dy = f_.pivotY;
        const double corners[4][2] = {{bx0 - grow_, by0 - grow_}, {bx1 + grow_, by0 - grow_},
                                      {bx1 + grow_, by1 + grow_}, {bx0 - grow_, by1 + grow_}};
        CanvasPoint at[4];
        for (int k = 0; k < 4; ++k) {
            const double* q = corners[k];
            const double px = cs_ * q[0] - sn_ * q[1] - dx + ox_, py = sn_ * q[0] + cs_ * q[1] - dy + oy_;
            at[k] = {float(px + penX - ox_), float(py + penY - oy_)};
        }
        if (skipBlank_ && CoversNoCentre(at[0], at[2])) return;
        shape_->points.insert(shape_->points.end(), at, at + 4);
        shape_->Close();
    }

    // Whether the image box between two opposite corners (the text and the
    // canvas unturned) holds no pixel centre, by a margin beyond the
    // rasterizers' rounding.
    bool CoversNoCentre(const CanvasPoint& p, const CanvasPoint& q) const {
        constexpr double kMargin = 1.0 / 64;
        const ImagePoint a = target_->canvas.Place(p.x, p.y), b = target_->canvas.Place(q.x, q.y);
        auto none = [](double u, double v) {
            const double lo = std::min(u, v) - kMargin, hi = std::max(u, v) + kMargin;
            return std::ceil(lo - 0.5) > std::floor(hi - 0.5);
        };
        return none(a.x, b.x) || none(a.y, b.y);
    }

    // A stack still open ends, the lining ends, the last shape goes, and
    // the run takes the extents.
    TextRun Finish() {
        if (stacking_.open) PastStack();
        if (lining_.any) lining_.EndAll(penX_, penY_, run_);
        if (shape_) Emit();
        if (!run_.lines.empty()) {  // what the lines reached
            Widen(frame_, run_.frame.minX, run_.frame.minY);
            Widen(frame_, run_.frame.maxX, run_.frame.maxY);
        }
        run_.frame = frame_;
        // A text without ink measures as its pen start.
        if (run_.frame.minX > run_.frame.maxX) Widen(run_.frame, 0, 0);
        return run_;
    }

    const std::u32string& text_;
    const GlyphCache& glyphs_;
    const TextFrame& f_;
    TextTarget* target_;
    const TextEmit emit_;
    const TextColors* colors_;
    // The face the glyphs come from, as face switches choose it.
    FaceInUse face_{glyphs_};

    TextRun run_;
    Extents frame_;
    const double ox_ = f_.offsetX, oy_ = f_.offsetY, cs_ = f_.cosine, sn_ = f_.sine;
    double sxx_ = 0, sxy_ = 0, syy_ = 0, advanceScale_ = 0;
    double mxx_ = 0, mxy_ = 0, myx_ = 0, myy_ = 0;
    double mx0_ = 0, my0_ = 0;
    double heightFactor_ = 1;
    const bool drawing_ = target_ && emit_ != TextEmit::None;
    const bool boxes_ = drawing_ && f_.boxes;
    DrawPass::ShapeBuffer* shape_ = nullptr;
    // Whether the shape being built holds single-stroke glyphs: those are
    // stroked in the fill pass (in the text's own colour) and have nothing
    // to outline, so a change of kind hands the shape over first.
    bool shapeStrokes_ = false;
    // With joined boxes: the box of the glyphs placed since the last one
    // went into the shape, in the unturned frame with the pen in it.
    bool joined_ = false;
    Extents joinedBox_;
    // The fill's boxes of a text of joined boxes are each far below a pixel:
    // on a canvas that samples pixel centres, unturned, those that cover
    // none draw nothing and are passed over.
    const bool skipBlank_ = boxes_ && f_.joinedBoxes && emit_ == TextEmit::Fill && sn_ == 0 &&
                            target_->canvas.SamplesPixelCentres() && target_->canvas.Transform().b == 0 &&
                            target_->canvas.Transform().c == 0;
    const double step_ = f_.minStep > 0 && std::isfinite(f_.minStep) ? f_.minStep : 0.0;
    // The outline of a glyph box covers half a pixel beyond it.
    const double grow_ = emit_ == TextEmit::Outline ? f_.pixel * 0.5 : 0.0;
    double penX_ = 0, penY_ = 0;
    // Under- and overlining: where each line began (its pen), while it is on.
    Lining lining_;
    // The tallest character of the line being placed spaces it from the next.
    LineSpan lineSpan_;
    const bool centre_ = f_.lineBreaks && f_.centreLines && std::isfinite(f_.linesWidth);
    // The stack being placed (kept apart from the pen, as the lining is).
    Stacking stacking_;
};

}  // namespace

TextRun RunText(const std::u32string& text, const GlyphCache& glyphs, const TextFrame& f,
                TextTarget* target, TextEmit emit, const TextColors* colors) {
    return TextRunner(text, glyphs, f, target, emit, colors).Run();
}

// Keeps the hue and saturation of a colour and replaces its brightness by `value`: (1, 0.5, 0) at
// 0.25 has hue 30 and becomes (0.25, 0.125, 0). A grey gives `value` in all three.
void SoftenedColor(double r, double g, double b, double value, double out[3]) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // Black has no largest component to divide by and counts as grey.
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
        // Red with more blue than green comes out negative: (1, 0, 0.5) gives -30, which is 330.
        if (hue < 0) hue += 360.0;
    }
    const double v = value;
    const double h6 = hue / 60.0;
    int sector = int(std::floor(h6));
    const double frac = h6 - sector;
    // A tiny negative hue can round to exactly 360 above; sector 6 then wraps to 0.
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
        // The offset is taken off as in RunText, so the lines meet the glyphs on the canvas.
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
    // Set after the outline pass, which may have left the canvas in the colour of its last switch.
    canvas.Color(float(fill[0]), float(fill[1]), float(fill[2]));
    const TextRun run = RunText(text, glyphs, frame, &target, TextEmit::Fill, colors);
    // The lines take whatever colour the fill pass ended in, so a colour switch late in the text
    // also colours them.
    DrawTextLines(target, run, frame);
    return run;
}

bool AllFinite(const Extents& e) {
    return std::isfinite(e.minX) && std::isfinite(e.minY) && std::isfinite(e.maxX) && std::isfinite(e.maxY);
}

// A generous estimate of how far n characters can reach, kept far below the limit of a float.
// Scale 1, height 10 and 9 characters give 4116 * 10 = 41160. Overflow and NaN both fail the test.
bool TextFitsNumbers(const TextFrame& f, size_t n) {
    const double reach = (std::fabs(f.scale) * 4096.0 + std::fabs(f.height) * 2.0) * (double(n) + 1.0) +
                         std::fabs(f.offsetX) + std::fabs(f.pivotX) + std::fabs(f.pivotY);
    return std::isfinite(reach) && reach < 1e30;
}

// NaN, the one value unequal to itself, becomes 0. The bound lies just under the largest float, so
// infinities and huge values convert without overflow.
float ClampToFloat(double v) {
    constexpr double kMax = 3.0e38;
    if (!(v == v)) return 0.0f;
    return float(v > kMax ? kMax : (v < -kMax ? -kMax : v));
}

// The outline goes first so that the fill lies over it. The colour is set anew before the second
// pass because switches in the text change it.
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

// Vertex 0 is the insertion point; further vertices stay where they are.
void SetTextInsertion(mmObject& text, double x, double y) {
    const Vertex2 v{x, y};
    if (text.vertices.empty())
        text.vertices.push_back(v);
    else
        text.vertices[0] = v;
}

void CopyTextPlacement(mmObject& target, const mmObject& source) {
    // An empty target takes the source's vertices whole. Otherwise the target keeps its own count:
    // with 2 against 3 it takes the first two, and with 3 against 2 nothing is copied, so no mix
    // of old and new points arises.
    if (target.vertices.empty()) {
        target.vertices = source.vertices;
    } else if (target.vertices.size() <= source.vertices.size()) {
        for (size_t i = 0; i < target.vertices.size(); ++i) target.vertices[i] = source.vertices[i];
    }
}
