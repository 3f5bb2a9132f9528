// The browser's glyph source: stb_truetype outlines of the faces the page
// holds.
//
// The page is this platform's font folder: it fetches its font files from
// its own site and keeps them in the module's memory for as long as it
// lives (Module.plotvaneFonts: file name, address, size, and whether the face
// is a fallback face). Nothing is read from a file system. The main face is
// LiberationSans-Regular.ttf; the faces of text styles are found by file
// name, else by family (or its metric twin) in the weight and slant asked
// for; the fallback faces (the CJK face, which the page fetches only when a
// drawing asks for it) serve characters the other faces lack. A character
// no face has is reported to the page (Module.onGlyphWanted), which may
// fetch its fallback face and draw again.

#include "platform/GlyphSource.h"

#include <emscripten.h>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <cctype>
#include <cstdint>
#include <string>

// clang-format off
EM_JS(int, PvFontCount, (), {
    return Module.plotvaneFonts ? Module.plotvaneFonts.length : 0;
});
EM_JS(int, PvFontName, (int i, char* out, int capacity), {
    return stringToUTF8(Module.plotvaneFonts[i].file, out, capacity);
});
EM_JS(int, PvFontIsFallback, (int i), {
    return Module.plotvaneFonts[i].fallback ? 1 : 0;
});
EM_JS(const unsigned char*, PvFontData, (int i, int* size), {
    HEAP32[size >> 2] = Module.plotvaneFonts[i].size;
    return Module.plotvaneFonts[i].address;
});
EM_JS(void, PvGlyphWanted, (unsigned codePoint), {
    if (Module.onGlyphWanted) Module.onGlyphWanted(codePoint);
});
// clang-format on

namespace {

constexpr const char* kMainFace = "LiberationSans-Regular.ttf";

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string FontName(int i) {
    char name[256];
    PvFontName(i, name, sizeof name);
    return name;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint16_t U16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }

class StbGlyphSource final : public GlyphSource {
public:
    bool Load(int i) {
        int size = 0;
        const unsigned char* data = PvFontData(i, &size);
        file_ = FontName(i);
        if (!data || size < 64) return false;
        const int offset = stbtt_GetFontOffsetForIndex(data, 0);
        if (offset < 0 || !stbtt_InitFont(&info_, data, offset)) return false;
        // The head table: units per em at 18, the style bits at 44.
        if (info_.head <= 0 || info_.head + 46 > size) return false;
        unitsPerEm_ = U16(data + info_.head + 18);
        const uint16_t macStyle = U16(data + info_.head + 44);
        bold_ = (macStyle & 1) != 0;
        italic_ = (macStyle & 2) != 0;
        family_ = NameString(1);
        style_ = NameString(2);
        return unitsPerEm_ > 0;
    }

    double UnitsPerEm() const override { return unitsPerEm_; }
    std::string FaceKey() const override { return file_; }
    std::string Description() const override {
        std::string d = family_;
        if (!style_.empty()) d += " " + style_;
        return d + " (" + file_ + ")";
    }
    const std::string& Family() const { return family_; }
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }
    bool HasGlyph(uint32_t codePoint) const { return stbtt_FindGlyphIndex(&info_, int(codePoint)) != 0; }

    bool Glyph(uint32_t codePoint, GlyphOutline& out) override {
        out = GlyphOutline{};
        const int index = stbtt_FindGlyphIndex(&info_, int(codePoint));
        if (index == 0) return false;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info_, index, &advance, &bearing);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (stbtt_GetGlyphBox(&info_, index, &x0, &y0, &x1, &y1)) {
            out.boxWidth = x1 - x0;
            out.boxHeight = y1 - y0;
            out.originX = x0;
            out.originY = y1;
        }
        out.advance = advance;

        stbtt_vertex* v = nullptr;
        const int n = stbtt_GetGlyphShape(&info_, index, &v);
        GlyphOutlinePoint last;
        for (int k = 0; k < n; ++k) {
            const GlyphOutlinePoint to{double(v[k].x), double(v[k].y)};
            if (v[k].type == STBTT_vmove) {
                out.contours.push_back(GlyphContour{to, {}});
            } else if (!out.contours.empty()) {
                GlyphContour& c = out.contours.back();
                if (v[k].type == STBTT_vline)
                    c.segments.push_back(GlyphSegment{GlyphSegment::Line, {}, to});
                else if (v[k].type == STBTT_vcurve)
                    c.segments.push_back(GlyphSegment{GlyphSegment::Conic, {double(v[k].cx), double(v[k].cy)}, to});
                else if (v[k].type == STBTT_vcubic)
                    AppendCubicAsConics(c, last, {double(v[k].cx), double(v[k].cy)},
                                        {double(v[k].cx1), double(v[k].cy1)}, to);
            }
            last = to;
        }
        if (v) stbtt_FreeShape(&info_, v);
        // Every contour is closed by a line back to its start when it does
        // not end there; that line is implied here.
        for (GlyphContour& c : out.contours) {
            if (c.segments.empty()) continue;
            const GlyphSegment& s = c.segments.back();
            if (s.kind == GlyphSegment::Line && s.end.x == c.start.x && s.end.y == c.start.y) c.segments.pop_back();
        }
        return true;
    }

private:
    // An English name of the naming table (1 family, 2 style), as ASCII.
    std::string NameString(int id) const {
        int length = 0;
        const char* s = stbtt_GetFontNameString(&info_, &length, STBTT_PLATFORM_ID_MICROSOFT,
                                                STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, id);
        std::string name;
        for (int k = 0; s && k + 1 < length; k += 2)
            name += s[k] == 0 && s[k + 1] > 0 ? s[k + 1] : '?';
        return name;
    }

    stbtt_fontinfo info_{};
    std::string file_, family_, style_;
    double unitsPerEm_ = 0;
    bool bold_ = false, italic_ = false;
};

std::unique_ptr<StbGlyphSource> OpenIndex(int i) {
    auto source = std::make_unique<StbGlyphSource>();
    if (!source->Load(i)) return nullptr;
    return source;
}

// The page's face of that file name (compared without case), or -1.
int IndexOfFile(const std::string& file, bool fallback) {
    const std::string key = Lower(BaseName(file));
    for (int i = 0, n = PvFontCount(); i < n; ++i)
        if (bool(PvFontIsFallback(i)) == fallback && Lower(FontName(i)) == key) return i;
    return -1;
}

}  // namespace

std::unique_ptr<GlyphSource> GlyphSource::Open(const std::string& file) {
    const int i = IndexOfFile(file.empty() ? kMainFace : file, false);
    return i < 0 ? nullptr : OpenIndex(i);
}

std::unique_ptr<GlyphSource> GlyphSource::OpenFace(const FaceRequest& r, bool* damaged) {
    int found = -1;
    if (!r.path.empty()) found = IndexOfFile(r.path, false);
    if (found < 0 && !r.file.empty()) found = IndexOfFile(r.file, false);
    if (found >= 0) {
        auto source = OpenIndex(found);
        if (!source && damaged) *damaged = true;
        return source;
    }
    if (r.family.empty()) return nullptr;
    // The family or its metric twin, in the closest weight and slant.
    std::unique_ptr<StbGlyphSource> best;
    int bestMisses = 3;
    for (int i = 0, n = PvFontCount(); i < n && bestMisses > 0; ++i) {
        if (PvFontIsFallback(i)) continue;
        auto source = OpenIndex(i);
        if (!source || !FamilyAccepted(source->Family().c_str(), r.family)) continue;
        const int misses = (source->Bold() != r.bold) + (source->Italic() != r.italic);
        if (misses < bestMisses) {
            bestMisses = misses;
            best = std::move(source);
        }
    }
    return best;
}

std::unique_ptr<GlyphSource> GlyphSource::OpenFallback(uint32_t codePoint,
                                                       const std::vector<const GlyphSource*>& open) {
    for (int i = 0, n = PvFontCount(); i < n; ++i) {
        if (!PvFontIsFallback(i)) continue;
        const std::string key = FontName(i);
        bool opened = false;
        for (const GlyphSource* s : open) opened = opened || (s && s->FaceKey() == key);
        if (opened) continue;
        auto source = OpenIndex(i);
        if (source && source->HasGlyph(codePoint)) return source;
    }
    PvGlyphWanted(codePoint);
    return nullptr;
}
