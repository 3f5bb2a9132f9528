/*
 * Turns the outlines a GlyphSource gives into flattened point lists scaled to a common face
 * height, and keeps them by character code. A rebuild clears everything, fills the low records by
 * index, then derives the missing box from two of them. Later lookups outside that range go
 * through FindLazy, which builds a record, stores it in built_ and remembers its address in lazy_.
 * Both containers and the list of fallback faces change inside const lookups, so such lookups must
 * not run on several threads at once.
 */
#include "render/GlyphCache.h"

#include "platform/GlyphSource.h"
#include "render/TextFaces.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// Fails before any contour is stored when the em, the glyph or a metric is unusable, so a caller
// may keep the record as a blank one. A glyph without contours still counts as built.
bool GlyphCache::BuildGlyph(GlyphSource& source, uint32_t code, GlyphRecord& record) {
    record = GlyphRecord{};
    if (code > 0x10FFFF) return false;
    const bool strokes = source.Strokes();
    record.strokes = strokes;
    const double em = source.UnitsPerEm();
    // Written as a negation so that a NaN em fails too.
    if (!(em > 0) || !Finite(em)) return false;
    GlyphOutline outline;
    if (!source.Glyph(code, outline)) return false;

    // An em of 2048 units gives k = 0.48828, so an advance of 1024 becomes 500.
    const double k = kFaceHeight / em;
    const double metrics[] = {outline.boxWidth, outline.boxHeight, outline.advance, outline.originX};
    for (double m : metrics)
        if (!Finite(m)) return false;
    record.boxWidth = std::fabs(outline.boxWidth) * k;
    record.boxHeight = std::fabs(outline.boxHeight) * k;
    record.advance = outline.advance * k;
    record.originX = outline.originX * k;

    // Weights of B(1/3), B(2/3) and B(1) of a quadratic step, in single precision.
    float w0[3], w1[3], w2[3];
    // The weights come to 4/9, 4/9, 1/9 for the first point and 1/9, 4/9, 4/9 for the second. The
    // third has t = 1 and weights 0, 0, 1, so each curve ends on its own end point.
    for (int i = 0; i < 3; ++i) {
        const float t = float(i + 1) / 3.0f;
        w0[i] = (1.0f - t) * (1.0f - t);
        w1[i] = 2.0f * t * (1.0f - t);
        w2[i] = t * t;
    }

    record.contours.reserve(outline.contours.size());
    for (const GlyphContour& c : outline.contours) {
        std::vector<GlyphPoint> pts;
        pts.reserve(c.segments.size() * 3 + 2);
        const GlyphPoint start{c.start.x * k, c.start.y * k};
        pts.push_back(start);
        GlyphPoint a = start;
        for (const GlyphSegment& s : c.segments) {
            const GlyphPoint e{s.end.x * k, s.end.y * k};
            if (s.kind == GlyphSegment::Conic) {
                const GlyphPoint q{s.control.x * k, s.control.y * k};
                for (int i = 0; i < 3; ++i)
                    pts.push_back({w0[i] * a.x + w1[i] * q.x + w2[i] * e.x,
                                   w0[i] * a.y + w1[i] * q.y + w2[i] * e.y});
            } else {
                pts.push_back(e);
            }
            a = e;
        }
        // Fills need the contour closed; the start is added even when the last segment already
        // returned to it. Stroke contours stay open, so one without segments has a single point
        // and is dropped below.
        if (!strokes) pts.push_back(start);
        if (pts.size() < 2) continue;
        bool ok = true;
        for (const GlyphPoint& p : pts) ok = ok && Finite(p.x) && Finite(p.y);
        if (!ok) {
            // One bad point discards the whole glyph, including contours already stored; only the
            // strokes flag survives.
            record = GlyphRecord{};
            record.strokes = strokes;
            return false;
        }
        for (const GlyphPoint& p : pts) {
            // The first point seeds the box, which would otherwise stretch to the origin.
            if (!record.hasInk) {
                record.inkMinX = record.inkMaxX = p.x;
                record.inkMinY = record.inkMaxY = p.y;
                record.hasInk = true;
            }
            record.inkMinX = std::min(record.inkMinX, p.x);
            record.inkMinY = std::min(record.inkMinY, p.y);
            record.inkMaxX = std::max(record.inkMaxX, p.x);
            record.inkMaxY = std::max(record.inkMaxY, p.y);
        }
        record.contours.push_back(std::move(pts));
    }
    return true;
}

// Outline, metrics and ink box must change by the same factor to stay in step. The factor is
// positive, so the minimums stay below the maximums.
void GlyphCache::ScaleRecord(GlyphRecord& r, double k) {
    for (auto& contour : r.contours)
        for (GlyphPoint& p : contour) {
            p.x *= k;
            p.y *= k;
        }
    for (double* v : {&r.boxWidth, &r.boxHeight, &r.advance, &r.originX, &r.inkMinX, &r.inkMinY, &r.inkMaxX,
                      &r.inkMaxY})
        *v *= k;
}

bool GlyphCache::BuildGlyph(uint32_t code, GlyphRecord& record) {
    record = GlyphRecord{};
    std::unique_ptr<GlyphSource> source = GlyphSource::Open();
    return source && BuildGlyph(*source, code, record);
}

GlyphCache::GlyphCache() = default;
GlyphCache::~GlyphCache() = default;

GlyphCache::GlyphCache(GlyphCache&& other) noexcept { *this = std::move(other); }

// The records move with their containers (a deque keeps its elements'
// addresses); lookups that named the other cache's box or empty record are
// pointed at this one's.
GlyphCache& GlyphCache::operator=(GlyphCache&& o) noexcept {
    if (this == &o) return *this;
    fontFound = o.fontFound;
    low_ = std::move(o.low_);
    built_ = std::move(o.built_);
    lazy_ = std::move(o.lazy_);
    main_ = std::move(o.main_);
    fallbacks_ = std::move(o.fallbacks_);
    searches_ = o.searches_;
    useFallbacks_ = o.useFallbacks_;
    missing_ = std::move(o.missing_);
    // IsMissingBox compares addresses, so an entry still naming the other cache's box would no
    // longer count as missing here.
    for (auto& entry : lazy_) {
        if (entry.second == &o.missing_) entry.second = &missing_;
        if (entry.second == &o.empty_) entry.second = &empty_;
    }
    // Leaves the other cache as if never built: its Find gives nullptr until it is rebuilt.
    o.Clear();
    return *this;
}

// Ends the life of every record handed out by Find. The big font scale returns to 1, so
// SetBigFontScale has to be called after a rebuild and before the wide characters are looked up.
// The links to other faces stay.
void GlyphCache::Clear() {
    low_.clear();
    lazy_.clear();
    built_.clear();
    main_.reset();
    fallbacks_.clear();
    searches_ = 0;
    useFallbacks_ = false;
    fontFound = false;
    bigFontScale_ = 1.0;
    missing_ = GlyphRecord{};
}

// The empty box: the outline of a rectangle as wide as the box of "n" and
// as high as the box of "H", with a frame a tenth of its width; the advance
// that of "n".
void GlyphCache::MakeMissingBox() {
    missing_ = GlyphRecord{};
    if (!fontFound || low_.size() <= 'n') return;
    const GlyphRecord& n = low_['n'];
    const GlyphRecord& h = low_['H'];
    const double advance = n.advance > 0 ? n.advance : 556.0;
    // An advance of 556 gives x0 = 55.6, x1 = 500.4 and a frame t = 44.48 thick.
    const double x0 = advance * 0.1, x1 = advance * 0.9;
    const double y0 = 0, y1 = h.boxHeight > 0 ? h.boxHeight : 716.0;
    const double t = (x1 - x0) * 0.1;
    missing_.contours.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    // The inner rectangle runs clockwise against the counterclockwise outer one, so it is a hole
    // under the non-zero rule as well as the even-odd one.
    missing_.contours.push_back({{x0 + t, y0 + t}, {x0 + t, y1 - t}, {x1 - t, y1 - t}, {x1 - t, y0 + t}, {x0 + t, y0 + t}});
    missing_.boxWidth = x1 - x0;
    missing_.boxHeight = y1 - y0;
    missing_.advance = advance;
    missing_.originX = x0;
    missing_.hasInk = true;
    missing_.inkMinX = x0;
    missing_.inkMaxX = x1;
    missing_.inkMinY = y0;
    missing_.inkMaxY = y1;
}

const GlyphRecord& GlyphCache::Record(uint32_t code) const {
    const GlyphRecord* r = Find(code);
    return r ? *r : empty_;
}

const GlyphRecord* GlyphCache::FindLazy(uint32_t code) const {
    if (low_.empty()) return nullptr;
    const auto it = lazy_.find(code);
    if (it != lazy_.end()) return it->second;
    if (!fontFound) return &empty_;
    // Checked after the lookup, so characters already known keep their records. Nothing is stored
    // here, which keeps lazy_ from growing past the limit.
    if (lazy_.size() >= kMaxLazyRecords) return &missing_;
    const GlyphRecord* result = &missing_;
    GlyphRecord r;
    if (main_ && BuildGlyph(*main_, code, r)) {
        // Growing a deque at its end leaves its elements in place, so the addresses in lazy_ stay
        // valid; a vector would move them.
        built_.push_back(std::move(r));
        result = &built_.back();
    } else if (useFallbacks_) {
        bool found = false;
        for (const auto& f : fallbacks_)
            if ((found = BuildGlyph(*f, code, r))) break;
        // Faces already open are tried first and cost no search. A search counts against the limit
        // even when it finds nothing.
        if (!found && searches_ < kMaxFallbackSearches && code > 0x20) {
            ++searches_;
            std::vector<const GlyphSource*> open;
            open.push_back(main_.get());
            for (const auto& f : fallbacks_) open.push_back(f.get());
            if (std::unique_ptr<GlyphSource> face = GlyphSource::OpenFallback(code, open)) {
                found = BuildGlyph(*face, code, r);
                // The face is kept even if it failed to build this glyph, and is tried for later
                // characters.
                fallbacks_.push_back(std::move(face));
            }
        }
        if (found) {
            // Only glyphs from fallback faces get here; the main face's are stored unscaled above.
            // With a scale of 0.7 an advance of 1000 becomes 700.
            if (code >= kWideCharacters && bigFontScale_ != 1.0) ScaleRecord(r, bigFontScale_);
            built_.push_back(std::move(r));
            result = &built_.back();
        }
    }
    // Misses are remembered too, so a character no face has is searched for once per rebuild.
    lazy_.emplace(code, result);
    return result;
}

// Leaves main_ null and useFallbacks_ false, so FindLazy has no face to ask and never touches the
// source after the call.
void GlyphCache::Rebuild(GlyphSource* source) {
    Clear();
    low_.reserve(kRecordCount);
    fontFound = source != nullptr && source->UnitsPerEm() > 0;
    for (unsigned c = 0; c < kRecordCount; ++c) {
        GlyphRecord r;
        if (fontFound) BuildGlyph(*source, c, r);
        // A failed build still adds its blank record, because the index in low_ is the character
        // code.
        low_.push_back(std::move(r));
    }
    MakeMissingBox();
    // Control characters draw nothing, as in the low records.
}

void GlyphCache::Rebuild(const std::string& file) {
    Rebuild(GlyphSource::Open(file), {});
}

void GlyphCache::Rebuild(std::unique_ptr<GlyphSource> face, std::vector<std::unique_ptr<GlyphSource>> fallbacks) {
    Clear();
    low_.reserve(kRecordCount);
    fontFound = face != nullptr && face->UnitsPerEm() > 0;
    // Null entries are dropped here since the loops over fallbacks_ dereference each one.
    for (auto& f : fallbacks)
        if (f) fallbacks_.push_back(std::move(f));
    for (unsigned c = 0; c < kRecordCount; ++c) {
        GlyphRecord r;
        // Printable characters the face lacks come from the faces after it.
        const bool printable = c > 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
        // Each attempt resets the record, so nothing of a failed face is left in it. Control
        // characters and the space are never taken from a fallback.
        if (fontFound && !BuildGlyph(*face, c, r) && printable)
            for (const auto& f : fallbacks_)
                if (BuildGlyph(*f, c, r)) break;
        low_.push_back(std::move(r));
    }
    MakeMissingBox();
    main_ = std::move(face);
    // FindLazy puts main_ in the list of open faces, so fallbacks are allowed only when it is not
    // null.
    useFallbacks_ = main_ != nullptr;
}

// Counts the capacity of the point lists, not their size, and only estimates the map's nodes. The
// open faces and the missing box are left out.
size_t GlyphCache::MemoryBytes() const {
    size_t bytes = 0;
    auto count = [&](const GlyphRecord& r) {
        bytes += sizeof(GlyphRecord);
        for (const auto& c : r.contours) bytes += sizeof(c) + c.capacity() * sizeof(GlyphPoint);
    };
    for (const GlyphRecord& r : low_) count(r);
    for (const GlyphRecord& r : built_) count(r);
    bytes += lazy_.size() * (sizeof(uint32_t) + sizeof(void*) * 3);
    return bytes;
}

const GlyphCache& GlyphCache::Face(uint16_t index) const {
    return faces_ && mainFace_ ? faces_->Glyphs(index, *mainFace_) : *this;
}
