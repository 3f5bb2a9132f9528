/*
 * Decodes Hershey font text into strokes and serves them as glyph outlines, and maps CAD font
 * names to the compiled-in faces. Open finds a face's text by name, FromText gives each line to
 * ReadGlyphLine and stores the result by character, and Glyph converts a stored glyph to baseline
 * coordinates on each request. Names are lowered before they are compared, so the tables must be
 * spelled in lower case.
 */
#include "render/StrokeFont.h"

#include "render/StrokeFontData.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr size_t kGlyphs = 96;

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative char values other than EOF.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads one glyph line; false when it is malformed.
bool ReadGlyphLine(const char* p, const char* end, std::vector<std::vector<GlyphOutlinePoint>>& strokes,
                   double& left, double& right) {
    // Columns 0 to 4 hold the glyph's number, which is skipped, since the line's position decides
    // the character. Columns 5 to 7 hold the count, padded with blanks.
    if (end - p < 8) return false;
    int count = 0;
    for (const char* q = p + 5; q < p + 8; ++q) {
        if (*q == ' ') continue;
        if (*q < '0' || *q > '9') return false;
        count = count * 10 + (*q - '0');
    }
    const char* d = p + 8;
    // The count includes the pair of edges, so 1 means a glyph without strokes, such as a space.
    // Each pair takes two characters.
    if (count < 1 || end - d < 2 * count) return false;
    // Letters are offsets from 'R': 'J' is -8 and 'Z' is 8, which makes a glyph 16 wide.
    left = double(d[0] - 'R');
    right = double(d[1] - 'R');
    strokes.clear();
    bool penUp = true;
    for (int i = 1; i < count; ++i) {
        const char a = d[2 * i], b = d[2 * i + 1];
        // Tested before decoding, or the blank would become a point at x = -50.
        if (a == ' ' && b == 'R') {
            penUp = true;
            continue;
        }
        // A stroke is opened only when a point follows, so repeated or trailing pen lifts leave no
        // empty strokes.
        if (penUp) strokes.emplace_back();
        penUp = false;
        strokes.back().push_back({double(a - 'R'), double(b - 'R')});
    }
    return true;
}

}  // namespace

std::unique_ptr<StrokeGlyphSource> StrokeGlyphSource::FromText(const std::string& name, const char* text) {
    if (!text) return nullptr;
    auto face = std::unique_ptr<StrokeGlyphSource>(new StrokeGlyphSource());
    face->name_ = name;
    face->glyphs_.resize(kGlyphs);
    size_t read = 0;
    const char* p = text;
    // A malformed line still uses up its slot, so later characters do not shift: 'A' is always
    // slot 0x41 - 0x20 = 33. Text that ends early leaves the remaining slots unread.
    for (size_t g = 0; g < kGlyphs && *p; ++g) {
        const char* end = std::strchr(p, '\n');
        if (!end) end = p + std::strlen(p);
        const char* lineEnd = end > p && end[-1] == '\r' ? end - 1 : end;
        StrokeGlyph& glyph = face->glyphs_[g];
        if (ReadGlyphLine(p, lineEnd, glyph.strokes, glyph.left, glyph.right)) {
            glyph.read = true;
            ++read;
        }
        // On a last line without a newline, p stops at the terminator and the loop ends.
        p = *end ? end + 1 : end;
    }
    if (read == 0) return nullptr;
    return face;
}

std::unique_ptr<StrokeGlyphSource> StrokeGlyphSource::Open(const std::string& faceName) {
    // The lowered name also becomes the face's own, so FaceKey does not depend on the caller's
    // spelling.
    const std::string want = Lower(faceName);
    for (size_t i = 0; i < kStrokeFontFileCount; ++i)
        if (want == kStrokeFontFiles[i].name) return FromText(want, kStrokeFontFiles[i].text);
    return nullptr;
}

size_t StrokeGlyphSource::GlyphCount() const {
    return size_t(std::count_if(glyphs_.begin(), glyphs_.end(), [](const StrokeGlyph& g) { return g.read; }));
}

bool StrokeGlyphSource::Glyph(uint32_t codePoint, GlyphOutline& out) {
    out = GlyphOutline{};
    // U+007F has a slot, but it is a control character and is refused even when its line was read.
    if (codePoint < 0x20 || codePoint - 0x20 >= glyphs_.size() || codePoint == 0x7F) return false;
    const StrokeGlyph& g = glyphs_[codePoint - 0x20];
    if (!g.read) return false;
    out.advance = g.right - g.left;
    // The limits start inside out, so the first point sets all four. A glyph without strokes skips
    // the box below and keeps only its advance.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& stroke : g.strokes) {
        GlyphContour c;
        bool first = true;
        for (const GlyphOutlinePoint& q : stroke) {
            // Moves the left edge to x = 0 and turns y upwards from the baseline: y = 9 becomes 0,
            // y = -12 becomes 21, the cap height.
            const GlyphOutlinePoint p{q.x - g.left, kBaseLine - q.y};
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
            if (first) {
                c.start = p;
                first = false;
            } else {
                GlyphSegment s;
                s.end = p;
                c.segments.push_back(s);
            }
        }
        // A lone point is a dot: a stroke of no length.
        if (c.segments.empty()) c.segments.push_back(GlyphSegment{GlyphSegment::Line, {}, c.start});
        out.contours.push_back(std::move(c));
    }
    if (!out.contours.empty()) {
        out.boxWidth = x1 - x0;
        out.boxHeight = y1 - y0;
        out.originX = x0;
        // y points up here, so y1 is the top of the box.
        out.originY = y1;
    }
    return true;
}

namespace {

struct StrokeName {
    const char* shx;
    const char* face;
};

// CAD font names and the stroke face nearest to each.
const StrokeName kStrokeNames[] = {
    {"txt", "rowmans"},        {"simplex", "rowmans"},     {"romans", "rowmans"},   {"monotxt", "rowmans"},
    {"romand", "rowmand"},     {"complex", "rowmand"},     {"romanc", "timesr"},    {"romant", "rowmant"},
    {"italic", "timesi"},      {"italicc", "timesi"},      {"italict", "timesib"},  {"scripts", "scripts"},
    {"scriptc", "scriptc"},    {"greeks", "greeks"},       {"greekc", "greekc"},    {"gothice", "gothiceng"},
    {"gothicg", "gothicger"},  {"gothici", "gothicita"},   {"cyrillic", "cyrillic"}, {"cyriltlc", "cyrilc_1"},
    {"syastro", "astrology"},  {"symath", "mathupp"},      {"symeteo", "meteorology"}, {"symusic", "music"},
    {"symap", "markers"},
};

}  // namespace

// Stricter than StrokeFaceFor about extensions: "RomanS.SHX" is known, "romans.ttf" is not.
bool IsKnownShxName(const std::string& shxName) {
    std::string name = Lower(shxName);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        if (name.substr(dot) != ".shx") return false;
        name.erase(dot);
    }
    for (const StrokeName& n : kStrokeNames)
        if (name == n.shx) return true;
    return IsStrokeFaceName(name);
}

// Drops whatever follows the last dot, then tries the CAD names before the faces' own names. A
// mapped face is not checked against the compiled-in ones here; Open returns nullptr if it is
// absent.
std::string StrokeFaceFor(const std::string& shxName) {
    std::string name = Lower(shxName);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    for (const StrokeName& n : kStrokeNames)
        if (name == n.shx) return n.face;
    if (IsStrokeFaceName(name)) return name;
    return "rowmans";
}

bool IsStrokeFaceName(const std::string& name) {
    const std::string want = Lower(name);
    for (size_t i = 0; i < kStrokeFontFileCount; ++i)
        if (want == kStrokeFontFiles[i].name) return true;
    return false;
}
