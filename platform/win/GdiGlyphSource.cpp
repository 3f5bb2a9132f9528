// The Windows glyph source: GDI outlines of "Arial", or of the face a text
// style names (GetGlyphOutlineW, native and unhinted), at the face's own em
// size, so that the numbers are the font units FreeType gives on Linux.
#include "platform/GlyphSource.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

HFONT MakeFont(int height, const wchar_t* name, bool bold, bool italic) {
    const DWORD charset = _wcsicmp(name, L"Arial") == 0 ? ANSI_CHARSET : DEFAULT_CHARSET;
    return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE, charset,
                       OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, name);
}

// The faces with the metrics of another that a system (Wine) puts in its
// place.
const wchar_t* const kMetricTwins[][2] = {
    {L"Arial", L"Liberation Sans"},
    {L"Times New Roman", L"Liberation Serif"},
    {L"Courier New", L"Liberation Mono"},
};

// The face asked for itself, or its metric twin.
bool AcceptedFace(HDC dc, const wchar_t* name) {
    wchar_t face[LF_FACESIZE] = {};
    if (GetTextFaceW(dc, LF_FACESIZE, face) == 0) return false;
    if (_wcsicmp(face, name) == 0) return true;
    for (const auto& twin : kMetricTwins)
        if (_wcsicmp(name, twin[0]) == 0 && _wcsicmp(face, twin[1]) == 0) return true;
    return false;
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &w[0], n);
    return w;
}

// The faces searched, in this order, for a character Arial lacks: Chinese
// (simplified, traditional), Japanese, Korean, then broad faces, then a
// face of Linux hosts that Wine shows.
const wchar_t* const kFallbackFaces[] = {
    L"Microsoft YaHei", L"SimSun", L"Microsoft JhengHei", L"MingLiU", L"Meiryo", L"MS Gothic",
    L"Malgun Gothic", L"Gulim", L"Arial Unicode MS", L"Segoe UI", L"Tahoma", L"Segoe UI Symbol",
    L"Droid Sans Fallback",  // what Wine finds of the host's faces
};

GlyphOutlinePoint Point(const POINTFX& p) {
    return {FixedToDouble(p.x.value, p.x.fract), FixedToDouble(p.y.value, p.y.fract)};
}

class GdiGlyphSource final : public GlyphSource {
public:
    ~GdiGlyphSource() override {
        if (dc_) {
            // A font still selected into a DC must not be deleted, so the old one goes back and
            // the DC goes before the font.
            if (oldFont_) SelectObject(dc_, oldFont_);
            DeleteDC(dc_);
        }
        if (font_) DeleteObject(font_);
    }

    bool Init(const wchar_t* name = L"Arial", bool bold = false, bool italic = false) {
        name_ = name;
        bold_ = bold;
        italic_ = italic;
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_) return false;
        // A first font only tells the em square; the outlines come from a
        // font of exactly that height.
        HFONT probe = MakeFont(-1000, name, bold, italic);
        if (!probe) return false;
        HGDIOBJ old = SelectObject(dc_, probe);
        OUTLINETEXTMETRICW otm{};
        otm.otmSize = sizeof otm;
        UINT got = GetOutlineTextMetricsW(dc_, sizeof otm, &otm);
        bool accepted = AcceptedFace(dc_, name);
        SelectObject(dc_, old);
        DeleteObject(probe);
        if (got == 0 || !accepted || otm.otmEMSquare == 0) return false;
        em_ = otm.otmEMSquare;
        font_ = MakeFont(-int(em_), name, bold, italic);
        if (!font_) return false;
        oldFont_ = SelectObject(dc_, font_);
        return AcceptedFace(dc_, name);
    }

    double UnitsPerEm() const override { return double(em_); }

    std::string FaceKey() const override {
        std::string key;
        for (const wchar_t ch : name_) key.push_back(char(ch & 0x7F));
        if (bold_) key += " Bold";
        if (italic_) key += " Italic";
        return key;
    }

    bool HasGlyph(uint32_t codePoint) const {
        // One UTF-16 unit is passed to GDI, so characters above U+FFFF are refused instead of
        // being cut to a wrong one.
        if (!dc_ || codePoint > 0xFFFF) return false;
        const wchar_t ch = wchar_t(codePoint);
        WORD index = 0;
        // 0xFFFF marks a character the font lacks; index 0 is the font's missing-glyph box, which
        // must not pass for a real glyph.
        return GetGlyphIndicesW(dc_, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR && index != 0xFFFF &&
               index != 0;
    }

    bool Glyph(uint32_t codePoint, GlyphOutline& out) override {
        out = GlyphOutline{};
        if (!dc_ || codePoint > 0xFFFF) return false;
        const wchar_t ch = wchar_t(codePoint);
        WORD index = 0;
        if (GetGlyphIndicesW(dc_, &ch, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR || index == 0xFFFF ||
            index == 0)
            return false;

        // FIXED holds the fraction before the whole part, so {0, 1} is 1.0 and the matrix leaves
        // the outline unchanged.
        const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        const UINT format = GGO_NATIVE | GGO_UNHINTED;
        GLYPHMETRICS gm{};
        // The first call has no buffer and returns the size needed. GDI_ERROR is the largest
        // DWORD, so it must be caught before the vector is sized.
        DWORD size = GetGlyphOutlineW(dc_, ch, format, &gm, 0, nullptr, &identity);
        if (size == GDI_ERROR) return false;
        std::vector<BYTE> buf(size);
        if (size > 0 && GetGlyphOutlineW(dc_, ch, format, &gm, size, buf.data(), &identity) == GDI_ERROR) return false;
        ABCFLOAT abc{};
        if (!GetCharABCWidthsFloatW(dc_, ch, ch, &abc)) return false;

        // Set before the blank test, so a space still moves the pen though it has no contours.
        out.advance = double(gm.gmCellIncX);
        if (size == 0) return true;  // a blank glyph: GDI's 1 x 1 box means nothing
        out.boxWidth = double(gm.gmBlackBoxX);
        out.boxHeight = double(gm.gmBlackBoxY);
        out.originX = double(gm.gmptGlyphOrigin.x);
        out.originY = double(gm.gmptGlyphOrigin.y);

        if (!Decode(buf.data(), size, out)) {
            // Contours decoded before the error are dropped, so the caller never gets half a
            // glyph.
            out = GlyphOutline{};
            return false;
        }
        return true;
    }

private:
    // Walks the polygon headers and curve records, every size checked
    // against the buffer.
    static bool Decode(const BYTE* data, size_t size, GlyphOutline& out) {
        // Each contour is a header followed by curve records, and header.cb counts both. With a
        // 16-byte header and one line record of 3 points (4 + 3 * 8 = 28 bytes), cb is 44 and the
        // next contour starts at pos + 44.
        size_t pos = 0;
        while (pos < size) {
            if (size - pos < sizeof(TTPOLYGONHEADER)) return false;
            TTPOLYGONHEADER header;
            std::memcpy(&header, data + pos, sizeof header);
            // The lower bound makes `pos` advance on each round, so a zero cb cannot loop forever.
            // Comparing with size - pos avoids an overflowing sum.
            if (header.cb < sizeof header || header.cb > size - pos) return false;
            const size_t end = pos + header.cb;
            GlyphContour contour;
            contour.start = Point(header.pfxStart);
            size_t cur = pos + sizeof header;
            while (cur < end) {
                if (end - cur < 4) return false;
                WORD type = 0, count = 0;
                std::memcpy(&type, data + cur, 2);
                std::memcpy(&count, data + cur + 2, 2);
                // At least 4 even for a count of 0, so `cur` moves on too.
                const size_t bytes = 4 + size_t(count) * sizeof(POINTFX);
                if (bytes > end - cur) return false;
                std::vector<GlyphOutlinePoint> pts(count);
                for (WORD i = 0; i < count; ++i) {
                    POINTFX p;
                    std::memcpy(&p, data + cur + 4 + size_t(i) * sizeof(POINTFX), sizeof p);
                    pts[i] = Point(p);
                }
                if (type == TT_PRIM_LINE) {
                    for (const GlyphOutlinePoint& p : pts) {
                        GlyphSegment s;
                        s.kind = GlyphSegment::Line;
                        s.end = p;
                        contour.segments.push_back(s);
                    }
                } else if (type == TT_PRIM_QSPLINE && count >= 2) {
                    // A spline needs a control point and an end point; a shorter record adds no
                    // segment, but its bytes are still stepped over.
                    AppendQuadraticSpline(contour, pts.data(), pts.size());
                }
                cur += bytes;
            }
            // A closing line back to the start is implied, as on the other platforms.
            if (!contour.segments.empty()) {
                const GlyphSegment& s = contour.segments.back();
                // Exact comparison works because both points come from fixed-point values through
                // the same conversion. A closing curve is kept, since it carries shape.
                if (s.kind == GlyphSegment::Line && s.end.x == contour.start.x && s.end.y == contour.start.y)
                    contour.segments.pop_back();
            }
            out.contours.push_back(std::move(contour));
            pos = end;
        }
        return true;
    }

    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    UINT em_ = 0;
    std::wstring name_ = L"Arial";
    bool bold_ = false, italic_ = false;
};

}  // namespace

// The main face is Arial; a file the user names is not opened by GDI.
std::unique_ptr<GlyphSource> GlyphSource::Open(const std::string&) {
    auto source = std::make_unique<GdiGlyphSource>();
    if (!source->Init()) return nullptr;
    return source;
}

// By face name, weight and slant; GDI finds installed faces by name only,
// so the request's file name and path are not used (the caller turns known
// file names into their families).
std::unique_ptr<GlyphSource> GlyphSource::OpenFace(const FaceRequest& request, bool*) {
    const std::wstring name = Wide(request.family);
    if (name.empty() || name.size() >= LF_FACESIZE) return nullptr;
    auto source = std::make_unique<GdiGlyphSource>();
    if (source->Init(name.c_str(), request.bold, request.italic)) return source;
    // A system without the face may have its metric twin under the twin's
    // own name (Wine: the host's Liberation faces).
    for (const auto& twin : kMetricTwins)
        if (_wcsicmp(name.c_str(), twin[0]) == 0) {
            auto other = std::make_unique<GdiGlyphSource>();
            if (other->Init(twin[1], request.bold, request.italic)) return other;
        }
    return nullptr;
}

// Returns the first listed face that opens, is not among `open` by its key, and has the character.
// A face that is not installed fails Init through AcceptedFace and is skipped. Above U+FFFF the
// result is null, because HasGlyph refuses such characters.
std::unique_ptr<GlyphSource> GlyphSource::OpenFallback(uint32_t codePoint,
                                                       const std::vector<const GlyphSource*>& open) {
    for (const wchar_t* name : kFallbackFaces) {
        auto source = std::make_unique<GdiGlyphSource>();
        if (!source->Init(name)) continue;
        bool already = false;
        for (const GlyphSource* s : open) already = already || (s && s->FaceKey() == source->FaceKey());
        if (!already && source->HasGlyph(codePoint)) return source;
    }
    return nullptr;
}
