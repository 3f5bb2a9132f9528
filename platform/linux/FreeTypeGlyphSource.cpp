// The Linux glyph source: FreeType outlines of the faces fontconfig finds.
//
// The main face: the file the user names (or the PLOTVANE_FONT environment
// variable; only that file: a wrong path means no font); otherwise the face
// fontconfig matches for "Arial", accepted only when its family is Arial or
// Liberation Sans; otherwise a few fixed Debian paths of those faces.
// The faces of text styles: by file name among fontconfig's fonts, or by
// family, accepted on the family or its metric twin.

#include "platform/GlyphSource.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Tried in this order, both when fontconfig gives no usable Arial and when the file found first
// does not load. The Liberation faces therefore win over Arial if both are installed.
const char* const kFixedPaths[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/msttcorefonts/Arial.ttf",
    "/usr/share/fonts/truetype/msttcorefonts/arial.ttf",
};

bool AcceptedFamily(const char* family) {
    return family && (strcasecmp(family, "Arial") == 0 || strcasecmp(family, "Liberation Sans") == 0);
}

// The fontconfig match for "Arial", or "" when it is some other family.
std::string FontconfigArial() {
    // Uses a configuration of its own, made and destroyed here, so it needs neither the shared one
    // nor its lock. Any failure leaves the path empty, which FoundPath takes as the sign to try
    // the fixed paths.
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial"));
    if (pattern) {
        // The configuration's substitution rules and the default values have to be in the pattern
        // before FcFontMatch compares it with the fonts.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            FcChar8* family = nullptr;
            FcChar8* file = nullptr;
            // FcFontMatch returns the nearest font even when nothing is called Arial, so the
            // family of the match is checked before its file is taken. Both strings belong to the
            // match; the path is copied before the match is destroyed.
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                AcceptedFamily(reinterpret_cast<const char*>(family)) && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return path;
}

// What FT_Outline_Decompose hands to the four callbacks below. FreeType passes only control and
// end points, so `last` carries the pen position from one call to the next; a cubic needs it as
// its start point.
struct DecomposeState {
    GlyphOutline* out = nullptr;
    GlyphOutlinePoint last;
};

// Font units are integers, so the conversion to double is exact and end points can later be
// compared with ==.
GlyphOutlinePoint P(const FT_Vector* v) { return {double(v->x), double(v->y)}; }

int MoveTo(const FT_Vector* to, void* user) {
    auto* st = static_cast<DecomposeState*>(user);
    GlyphContour c;
    c.start = P(to);
    st->out->contours.push_back(std::move(c));
    st->last = P(to);
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    auto* st = static_cast<DecomposeState*>(user);
    // A segment needs a contour opened by MoveTo. A nonzero return makes FT_Outline_Decompose stop
    // with an error, and Glyph then reports failure; the other segment callbacks do the same.
    if (st->out->contours.empty()) return 1;
    GlyphSegment s;
    s.kind = GlyphSegment::Line;
    s.end = P(to);
    st->out->contours.back().segments.push_back(s);
    st->last = s.end;
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* st = static_cast<DecomposeState*>(user);
    if (st->out->contours.empty()) return 1;
    GlyphSegment s;
    s.kind = GlyphSegment::Conic;
    s.control = P(control);
    s.end = P(to);
    st->out->contours.back().segments.push_back(s);
    st->last = s.end;
    return 0;
}

// Cubic curves (PostScript-flavoured faces named by the setting) become two
// conics each, one per half of the curve.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* st = static_cast<DecomposeState*>(user);
    if (st->out->contours.empty()) return 1;
    // `last` still holds the end of the previous segment here, which is where this curve starts;
    // it may be moved on only after the curve has been appended.
    AppendCubicAsConics(st->out->contours.back(), st->last, P(c1), P(c2), P(to));
    st->last = P(to);
    return 0;
}

// One face with a FreeType library instance of its own, so sources share no FreeType state. Load
// must come first and run only once on an object, as it overwrites both handles without releasing
// earlier ones. After a failed Load the object is good only for destruction.
class FreeTypeGlyphSource final : public GlyphSource {
public:
    ~FreeTypeGlyphSource() override {
        // The face goes before the library, because FT_Done_FreeType also destroys the faces still
        // open in it and the handle would then dangle.
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    bool Load(const std::string& path, int index = 0) {
        if (path.empty() || FT_Init_FreeType(&library_) != 0) return false;
        // Path and face index together identify a face, for example "/fonts/a.ttc#2" for the third
        // face of a collection. OpenFallback builds the same form to compare with, so the two must
        // change together.
        key_ = path + "#" + std::to_string(index);
        path_ = path;
        if (FT_New_Face(library_, path.c_str(), index, &face_) != 0) {
            face_ = nullptr;
            return false;
        }
        // Bitmap-only faces have no outlines, and a zero em size would leave callers nothing to
        // scale by. The face stays open on this return and is released by the destructor.
        if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0) return false;
        // The result is not checked: a face without a Unicode charmap still loads, and code points
        // are then looked up in whichever charmap is current, if there is one.
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
        return true;
    }

    double UnitsPerEm() const override { return face_ ? double(face_->units_per_EM) : 0.0; }
    std::string FaceKey() const override { return key_; }
    // Gives family, style and file name, such as "Liberation Sans Regular
    // (LiberationSans-Regular.ttf)"; without a face, the key alone.
    std::string Description() const override {
        if (!face_) return key_;
        std::string d = face_->family_name ? face_->family_name : "";
        if (face_->style_name && *face_->style_name) d += std::string(" ") + face_->style_name;
        const size_t slash = path_.find_last_of('/');
        return d + " (" + (slash == std::string::npos ? path_ : path_.substr(slash + 1)) + ")";
    }
    bool HasGlyph(uint32_t codePoint) const { return face_ && FT_Get_Char_Index(face_, codePoint) != 0; }

    // Fills `out` with metrics and contours in unscaled font units, to be read against UnitsPerEm.
    // `out` is reset first, so nothing of an earlier glyph survives a failure. The slot belongs to
    // the face and is overwritten by the next load, hence everything is copied out.
    bool Glyph(uint32_t codePoint, GlyphOutline& out) override {
        out = GlyphOutline{};
        if (!face_) return false;
        const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        // Index 0 is the font's missing-glyph shape; reporting failure instead lets the caller
        // look for the character elsewhere.
        if (index == 0) return false;
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return false;
        FT_GlyphSlot slot = face_->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
        out.boxWidth = double(slot->metrics.width);
        out.boxHeight = double(slot->metrics.height);
        out.originX = double(slot->metrics.horiBearingX);
        out.originY = double(slot->metrics.horiBearingY);
        out.advance = double(slot->metrics.horiAdvance);

        FT_Outline_Funcs funcs{};
        funcs.move_to = MoveTo;
        funcs.line_to = LineTo;
        funcs.conic_to = ConicTo;
        funcs.cubic_to = CubicTo;
        DecomposeState st;
        st.out = &out;
        // A glyph without contours, such as a space, skips the decomposition and still succeeds,
        // with its advance and an empty outline. When decomposition fails, the contours collected
        // so far are dropped.
        if (slot->outline.n_contours > 0 && FT_Outline_Decompose(&slot->outline, &funcs, &st) != 0) {
            out.contours.clear();
            return false;
        }
        // FreeType closes every contour with a line back to its start; that
        // closing line is implied here.
        for (GlyphContour& c : out.contours) {
            // A square from (0,0) arriving as lines to (0,10), (10,10), (10,0) and (0,0) keeps the
            // first three. A contour whose last segment is a curve keeps it, even when it ends at
            // the start.
            if (!c.segments.empty()) {
                const GlyphSegment& s = c.segments.back();
                if (s.kind == GlyphSegment::Line && s.end.x == c.start.x && s.end.y == c.start.y)
                    c.segments.pop_back();
            }
        }
        return true;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::string key_;
    std::string path_;
};

// Opens face 0 of the file; a source whose Load fails is destroyed here along with whatever it had
// opened.
std::unique_ptr<GlyphSource> OpenPath(const std::string& path) {
    auto source = std::make_unique<FreeTypeGlyphSource>();
    if (!source->Load(path)) return nullptr;
    return source;
}

// The fontconfig configuration the face and fallback searches share: loaded
// on the first search, and every use of it holds the lock.
struct FallbackConfig {
    ~FallbackConfig() {
        if (config) FcConfigDestroy(config);
    }
    std::mutex lock;
    FcConfig* config = nullptr;
    bool loaded = false;
};

FallbackConfig& SharedFallbackConfig() {
    static FallbackConfig shared;
    return shared;
}

// File and face index fontconfig matches for a sans-serif face whose
// character set holds the code point; false when the match lacks it.
FcConfig* LoadedConfig(FallbackConfig& fc) {
    // Marked before the attempt, so a failed load is remembered as null and not repeated on every
    // search. The caller must hold fc.lock, since neither field is guarded here.
    if (!fc.loaded) {
        fc.loaded = true;
        fc.config = FcInitLoadConfigAndFonts();
    }
    return fc.config;
}

bool FontconfigFallback(uint32_t codePoint, std::string& file, int& index) {
    FallbackConfig& fc = SharedFallbackConfig();
    std::lock_guard<std::mutex> hold(fc.lock);
    if (!LoadedConfig(fc)) return false;
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* charset = FcCharSetCreate();
    if (pattern && charset && FcCharSetAddChar(charset, FcChar32(codePoint))) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(fc.config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(fc.config, pattern, &result);
        if (match) {
            FcCharSet* has = nullptr;
            FcChar8* path = nullptr;
            int faceIndex = 0;
            // The match is only the nearest font and may lack the character, so its own character
            // set is asked before the file is accepted.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has &&
                FcCharSetHasChar(has, FcChar32(codePoint)) &&
                FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                // A match that states no index is taken as the first face of its file.
                if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
                file = reinterpret_cast<const char*>(path);
                index = faceIndex;
                found = true;
            }
            FcPatternDestroy(match);
        }
    }
    // The pattern holds its own reference to the character set, so both are released here, whether
    // or not a match was found.
    if (charset) FcCharSetDestroy(charset);
    if (pattern) FcPatternDestroy(pattern);
    return found;
}

bool SameName(const char* a, const std::string& b) { return a && strcasecmp(a, b.c_str()) == 0; }

// The installed font file of that name (compared without case), from
// fontconfig's list of fonts.
bool FontconfigFile(const std::string& name, std::string& file, int& index) {
    FallbackConfig& fc = SharedFallbackConfig();
    std::lock_guard<std::mutex> hold(fc.lock);
    FcConfig* config = LoadedConfig(fc);
    if (!config || name.empty()) return false;
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
    // A null set, from a failed allocation or listing, skips the loop and falls through to the
    // cleanup.
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch || !path) continue;
        const char* p = reinterpret_cast<const char*>(path);
        const char* base = std::strrchr(p, '/');
        base = base ? base + 1 : p;
        int faceIndex = 0;
        if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
        // Only the first face of a file counts, so the further faces of a collection are passed
        // over and the index given back is 0.
        if (SameName(base, name) && faceIndex == 0) {
            file = p;
            index = 0;
            found = true;
        }
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return found;
}

// The file fontconfig matches for a family in a weight and slant, when the
// match is that family or its metric twin.
bool FontconfigFamily(const FaceRequest& r, std::string& file, int& index) {
    FallbackConfig& fc = SharedFallbackConfig();
    std::lock_guard<std::mutex> hold(fc.lock);
    FcConfig* config = LoadedConfig(fc);
    if (!config || r.family.empty()) return false;
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(r.family.c_str()));
    // Weight and slant only steer the match; what is checked afterwards is the family. A family
    // installed without a bold face can therefore be accepted in another weight.
    FcPatternAddInteger(pattern, FC_WEIGHT, r.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        bool accepted = false;
        FcChar8* family = nullptr;
        // A font can carry several family names, so each is tried until one is accepted or
        // fontconfig has no more.
        for (int k = 0; !accepted && FcPatternGetString(match, FC_FAMILY, k, &family) == FcResultMatch; ++k)
            accepted = FamilyAccepted(reinterpret_cast<const char*>(family), r.family);
        FcChar8* path = nullptr;
        if (accepted && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            int faceIndex = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
            file = reinterpret_cast<const char*>(path);
            index = faceIndex;
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The lookup runs once per process; the file it found is opened afresh for
// every rebuild.
const std::string& FoundPath() {
    // The static's initialiser runs once even when threads arrive together. An empty result is
    // kept too, so a font installed later is not noticed until the process restarts.
    static const std::string found = [] {
        std::string path = FontconfigArial();
        if (!path.empty() && access(path.c_str(), R_OK) == 0) return path;
        for (const char* p : kFixedPaths)
            if (access(p, R_OK) == 0) return std::string(p);
        return std::string();
    }();
    return found;
}

}  // namespace

std::unique_ptr<GlyphSource> GlyphSource::Open(const std::string& file) {
    if (!file.empty()) return OpenPath(file);
    // Read on every call, unlike the cached lookup below; a variable set to an empty string counts
    // as unset.
    if (const char* setting = std::getenv("PLOTVANE_FONT"); setting && *setting)
        return OpenPath(setting);
    const std::string& path = FoundPath();
    if (path.empty()) return nullptr;
    // The cached file may have been removed or replaced since it was found. The loop below
    // compares path texts, so a fixed path that has just failed is not opened twice.
    if (auto source = OpenPath(path)) return source;
    // The file found first does not load: try the fixed paths.
    for (const char* p : kFixedPaths)
        if (p != path)
            if (auto source = OpenPath(p)) return source;
    return nullptr;
}

std::unique_ptr<GlyphSource> GlyphSource::OpenFallback(uint32_t codePoint,
                                                       const std::vector<const GlyphSource*>& open) {
    std::string file;
    int index = 0;
    if (!FontconfigFallback(codePoint, file, index)) return nullptr;
    const std::string key = file + "#" + std::to_string(index);
    // When the best match is a face the caller already has open, opening it again would gain
    // nothing, so the answer is null.
    for (const GlyphSource* s : open)
        if (s && s->FaceKey() == key) return nullptr;
    auto source = std::make_unique<FreeTypeGlyphSource>();
    // The loaded face is asked for the character itself, as fontconfig's record of its coverage
    // may differ from what the charmap gives.
    if (!source->Load(file, index) || !source->HasGlyph(codePoint)) return nullptr;
    return source;
}

// Tries path, then file name, then family, each only when the one before found nothing. Once a
// file is found the choice is final: if it does not load, later ways are not tried and `damaged`
// is set. `damaged` is never cleared here, so the caller must initialise it.
std::unique_ptr<GlyphSource> GlyphSource::OpenFace(const FaceRequest& r, bool* damaged) {
    std::string file;
    int index = 0;
    bool found = false;
    if (!r.path.empty()) {
        file = r.path;
        found = access(file.c_str(), R_OK) == 0;
    }
    if (!found && !r.file.empty()) found = FontconfigFile(r.file, file, index);
    if (!found && !r.family.empty()) found = FontconfigFamily(r, file, index);
    if (!found) return nullptr;
    auto source = std::make_unique<FreeTypeGlyphSource>();
    if (source->Load(file, index)) return source;
    if (damaged) *damaged = true;
    return nullptr;
}
