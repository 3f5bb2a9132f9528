/*
 * Writes shapes as a one-page PDF while they arrive. Operators gather in content_, which Op passes
 * to Spill in chunks to be deflated into the file; Raw writes the plain objects around that
 * stream, and both advance offset_, from which the cross-reference table is made. Strokes and
 * union fills that match the previous one extend a pending path, so whatever else is emitted has
 * to call Flush first. The file is complete only after Finish, which the destructor does not call.
 */
#include "render/PdfShapeWriter.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool Same(const ShapeColor& a, const ShapeColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// NaN fails the first comparison and becomes 0.
double Unit(float v) { return v > 0 ? (v < 1 ? double(v) : 1.0) : 0.0; }

// Level 5 deflates the content of a large drawing to about a quarter of its
// size, as level 6 does, in half the time (100,000 mixed entities: 15.5 MB
// to 3.7 MB).
constexpr int kLevel = 5;

}  // namespace

struct PdfShapeWriter::Deflater {
    z_stream z{};
    bool ok = false;
    unsigned char out[64 * 1024];
    Deflater() { ok = deflateInit(&z, kLevel) == Z_OK; }
    ~Deflater() {
        if (ok) deflateEnd(&z);
    }
};

// dx_ and dy_ centre the drawing. On a page 800 high with a drawing 600 high dy_ is 700, so a
// shape's y of 0 becomes 700 in the stream, and the flip set up below puts it 100 above the bottom
// edge.
PdfShapeWriter::PdfShapeWriter(FILE* file, double pageWidth, double pageHeight, int width, int height)
    : file_(file), pageWidth_(pageWidth), pageHeight_(pageHeight), dx_((pageWidth - width) * 0.5),
      dy_(pageHeight - (pageHeight - height) * 0.5), deflater_(new Deflater) {
    failed_ = !deflater_->ok;
    content_.reserve(kChunk + 4096);
    Raw("%PDF-1.5\n%\xB5\xED\xAE\xFB\n");
    objects_[1] = offset_;
    Raw("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    objects_[2] = offset_;
    Raw("2 0 obj\n<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>\nendobj\n");
    objects_[3] = offset_;
    Raw("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 ");
    Number(pageWidth, 6);
    Number(pageHeight, 6);
    // Number can only append to content_, so the page size is put together there and cleared again
    // before the stream's own content starts.
    Raw(content_);
    content_.clear();
    Raw("] /Contents 4 0 R /Resources << >> >>\nendobj\n");
    objects_[4] = offset_;
    // The length is not known until the stream has been deflated, so it refers to object 5, which
    // Finish writes.
    Raw("4 0 obj\n<< /Length 5 0 R /Filter /FlateDecode >>\nstream\n");
    streamStart_ = offset_;
    // The window's y axis runs downwards on the page, as on cairo's.
    content_ += "1 0 0 -1 0 ";
    Number(pageHeight, 6);
    content_ += "cm\n0 J\n1 j\n";
}

PdfShapeWriter::~PdfShapeWriter() = default;

void PdfShapeWriter::Raw(const std::string& text) {
    if (text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
    offset_ += text.size();
}

// Writes a number without trailing zeros and with a space after it; decimals must be 0 to 6. For
// -12.34 at 3 decimals n is 12340 after the sign, giving 12 and the fraction 340, which is cut to
// 34: "-12.34 ". Limiting the value to 1e12 keeps n within 64 bits at 6 decimals.
void PdfShapeWriter::Number(double v, int decimals) {
    static const double kScale[] = {1, 10, 100, 1000, 1e4, 1e5, 1e6};
    const double s = kScale[decimals];
    if (!std::isfinite(v) || std::fabs(v) > 1e12) v = 0;
    long long n = std::llround(v * s);
    char buffer[48];
    char* p = buffer;
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    const long long unit = (long long)s;
    p = std::to_chars(p, buffer + sizeof buffer, n / unit).ptr;
    long long fraction = n % unit;
    if (fraction) {
        int digits = decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        *p++ = '.';
        char* end = p + digits;
        // Filled from the right over a fixed number of digits, so leading zeros survive: 5.007 has
        // the fraction 7 and 3 digits, giving 007.
        for (char* q = end; q > p;) {
            *--q = char('0' + fraction % 10);
            fraction /= 10;
        }
        p = end;
    }
    *p++ = ' ';
    content_.append(buffer, size_t(p - buffer));
}

void PdfShapeWriter::Op(const char* op) {
    content_ += op;
    content_ += '\n';
    if (content_.size() >= kChunk) Spill(false);
}

void PdfShapeWriter::Spill(bool last) {
    // After a failure further content is dropped, so that memory does not grow; the last call
    // still goes through deflate.
    if (failed_ && !last) {
        content_.clear();
        return;
    }
    z_stream& z = deflater_->z;
    z.next_in = reinterpret_cast<Bytef*>(content_.data());
    z.avail_in = uInt(content_.size());
    int status = Z_OK;
    // A full output buffer means that more may be waiting. The last call goes on until zlib
    // reports the end of the stream, and a stream error has to break out because that end would
    // never come. Z_BUF_ERROR only says there was nothing left to do and is not a failure.
    do {
        z.next_out = deflater_->out;
        z.avail_out = sizeof deflater_->out;
        status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) {
            failed_ = true;
            break;
        }
        const size_t n = sizeof deflater_->out - z.avail_out;
        if (n && std::fwrite(deflater_->out, 1, n, file_) != n) failed_ = true;
        offset_ += n;
    } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    content_.clear();
}

// Written only when it differs from the colour in force, which is tracked separately for strokes
// and fills.
void PdfShapeWriter::SetColor(const ShapeColor& c, bool stroke) {
    bool& set = stroke ? strokeSet_ : fillSet_;
    ShapeColor& now = stroke ? stroke_ : fill_;
    if (set && Same(now, c)) return;
    set = true;
    now = c;
    Number(Unit(c.r), 6);
    Number(Unit(c.g), 6);
    Number(Unit(c.b), 6);
    Op(stroke ? "RG" : "rg");
}

// A PDF path has to be painted before colour or width operators may follow, so this comes before
// each such change.
void PdfShapeWriter::Flush() {
    switch (pending_) {
    case Pending::Stroke: Op("S"); break;
    case Pending::Union: Op("f"); break;
    case Pending::None: break;
    }
    pending_ = Pending::None;
}

void PdfShapeWriter::Begin(Pending kind, const ShapeColor& color, float width) {
    if (pending_ == kind && Same(pendingColor_, color) && pendingWidth_ == width) return;
    Flush();
    pending_ = kind;
    pendingColor_ = color;
    pendingWidth_ = width;
    if (kind == Pending::Stroke) {
        SetColor(color, true);
        if (!widthSet_ || width_ != width) {
            widthSet_ = true;
            width_ = width;
            Number(width, 3);
            Op("w");
        }
    } else {
        SetColor(color, false);
    }
}

void PdfShapeWriter::AddPolylines(const ShapePoint* points, const size_t* ends, size_t count, bool closed) {
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t to = ends[i];
        // Polylines of fewer than two points are skipped: with ends 3, 4 and 9 the second has a
        // single point and adds nothing.
        if (to >= from + 2) {
            thinner_.Walk(
                points + from, to - from, dx_, dy_,
                [&](double x, double y) {
                    Number(x, 3);
                    Number(y, 3);
                    Op("m");
                },
                [&](double x, double y) {
                    Number(x, 3);
                    Number(y, 3);
                    Op("l");
                });
            if (closed) Op("h");
        }
        from = to;
    }
}

// A path is painted only when it has a point: each kind below adds one for
// every polyline of two points or more, and the paths of strokes and unions
// are begun only for such a shape.
namespace {
bool AnyPolyline(const size_t* ends, size_t count) {
    size_t from = 0;
    for (size_t i = 0; i < count; ++i) {
        if (ends[i] >= from + 2) return true;
        from = ends[i];
    }
    return false;
}
}  // namespace

void PdfShapeWriter::Background(const ShapeColor& c) {
    // The rectangle starts at 0 0 and has the page's size, so it covers the margins around the
    // centred drawing too.
    Flush();
    SetColor(c, false);
    content_ += "0 0 ";
    Number(pageWidth_, 6);
    Number(pageHeight_, 6);
    Op("re f");
}

void PdfShapeWriter::Stroke(const StrokeShape& s) {
    if (!AnyPolyline(s.ends, s.count)) return;
    Begin(Pending::Stroke, s.color, s.width > 1.0f ? s.width : 1.0f);
    AddPolylines(s.points, s.ends, s.count, s.closed);
}

void PdfShapeWriter::Fill(const FillShape& s) {
    if (!AnyPolyline(s.ends, s.count)) return;
    if (s.rule == FillShape::Rule::Union) {
        Begin(Pending::Union, s.color, 0);
        AddPolylines(s.points, s.ends, s.count, true);
        return;
    }
    // Even-odd shapes are painted one by one. In a shared path, the overlap of two of them would
    // count as a hole.
    Flush();
    SetColor(s.color, false);
    AddPolylines(s.points, s.ends, s.count, true);
    Op("f*");
}

void PdfShapeWriter::Dots(const DotShape& s) {
    if (s.count == 0) return;
    Flush();
    // Each dot is a square around its point, at least 1 wide: size 4 gives a corner 2 before the
    // point and sides of 4. The squares run the same way round, so overlapping ones stay filled
    // under the nonzero rule.
    const double half = (s.size > 1.0f ? s.size : 1.0f) * 0.5;
    SetColor(s.color, false);
    for (size_t i = 0; i < s.count; ++i) {
        const double x = s.points[i].x + dx_, y = dy_ - s.points[i].y;
        Number(PolylineThinner::Round(x - half), 3);
        Number(PolylineThinner::Round(y - half), 3);
        Number(2 * half, 3);
        Number(2 * half, 3);
        Op("re");
    }
    Op("f");
}

void PdfShapeWriter::BeginClip(const ClipShape& area) {
    // Clips do not nest: a new one ends the one before, so at most one q is open. This also paints
    // the pending path, which belongs outside the new area.
    EndClip();
    Op("q");
    clipped_ = true;
    if (AnyPolyline(area.ends, area.count)) {
        AddPolylines(area.points, area.ends, area.count, true);
        Op("W* n");
    } else {
        Op("0 0 0 0 re W n");  // nothing shows
    }
}

void PdfShapeWriter::EndClip() {
    // Flushed before Q, so that a path begun inside the clip is still cut by it. Without an open
    // clip this still paints the pending path, which Finish relies on.
    Flush();
    if (!clipped_) return;
    clipped_ = false;
    Op("Q");
    // What was set inside the clip is undone: set it again when needed.
    strokeSet_ = fillSet_ = widthSet_ = false;
}

bool PdfShapeWriter::Finish() {
    // A repeated call writes nothing and gives the result again.
    if (finished_) return !failed_;
    finished_ = true;
    EndClip();
    Spill(true);
    // Taken after the last Spill, because only then has all deflated data been counted.
    streamLength_ = offset_ - streamStart_;
    Raw("\nendstream\nendobj\n");
    objects_[5] = offset_;
    Raw("5 0 obj\n" + std::to_string(streamLength_) + "\nendobj\n");
    objects_[6] = offset_;
    Raw("6 0 obj\n<< /Producer (Plotvane) >>\nendobj\n");
    const uint64_t xref = offset_;
    std::string table = "xref\n0 7\n0000000000 65535 f \n";
    for (int i = 1; i <= 6; ++i) {
        char entry[24];
        // A cross-reference entry must be exactly 20 bytes, hence the padding and the space before
        // the newline. Object 1 follows 15 bytes of header and gets 0000000015.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", (unsigned long long)objects_[i]);
        table += entry;
    }
    table += "trailer\n<< /Size 7 /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    Raw(table);
    return !failed_;
}
