#include "render/GlyphCache.h"

#include "platform/GlyphSource.h"
#include "render/Cp1252.h"

#include <algorithm>
#include <cmath>

namespace {

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

bool GlyphCache::BuildGlyph(GlyphSource& source, unsigned code, GlyphRecord& record) {
    record = GlyphRecord{};
    if (code > 254) return false;
    const double em = source.UnitsPerEm();
    if (!(em > 0) || !Finite(em)) return false;
    GlyphOutline outline;
    if (!source.Glyph(Cp1252ToUnicode(uint8_t(code)), outline)) return false;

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
        pts.push_back(start);
        bool ok = true;
        for (const GlyphPoint& p : pts) ok = ok && Finite(p.x) && Finite(p.y);
        if (!ok) {
            record = GlyphRecord{};
            return false;
        }
        for (const GlyphPoint& p : pts) {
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

bool GlyphCache::BuildGlyph(unsigned code, GlyphRecord& record) {
    record = GlyphRecord{};
    std::unique_ptr<GlyphSource> source = GlyphSource::Open();
    return source && BuildGlyph(*source, code, record);
}

void GlyphCache::Rebuild(GlyphSource* source) {
    records.clear();
    records.reserve(kRecordCount);
    fontFound = source != nullptr && source->UnitsPerEm() > 0;
    for (unsigned c = 0; c < kRecordCount; ++c) {
        GlyphRecord r;
        if (fontFound) BuildGlyph(*source, c, r);
        records.push_back(std::move(r));
    }
}

void GlyphCache::Rebuild() {
    // One face serves the whole rebuild and is released at its end.
    std::unique_ptr<GlyphSource> source = GlyphSource::Open();
    Rebuild(source.get());
}
