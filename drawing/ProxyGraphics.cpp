#include "drawing/ProxyGraphics.h"

#include "drawing/DrawingDatabase.h"
#include "entities/ReaderText.h"
#include "entities/TextPlacement.h"
#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmMesh.h"
#include "entities/mmPolyline.h"
#include "entities/mmText.h"
#include "render/AciPalette.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

struct P3 {
    double x = 0, y = 0, z = 0;
};

// A row-major 4 x 4 transform, of which the plan needs the first two rows.
struct Xform {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    P3 Apply(const P3& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
    Xform Then(const Xform& inner) const {
        Xform r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double v = 0;
                for (int k = 0; k < 4; ++k) v += m[4 * i + k] * inner.m[4 * k + j];
                r.m[4 * i + j] = v;
            }
        return r;
    }
    // How lengths in the plan scale (the root of the plan's area factor).
    double PlanScale() const { return std::sqrt(std::fabs(m[0] * m[5] - m[1] * m[4])); }
};

// Bounded little-endian reads inside one chunk.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool Ok() const { return ok_; }
    size_t Left() const { return n_ - at_; }
    uint32_t RL() {
        uint32_t v = 0;
        if (Take(4)) std::memcpy(&v, p_ + at_ - 4, 4);
        return v;
    }
    int32_t SL() { return int32_t(RL()); }
    double RD() {
        double v = 0;
        if (Take(8)) std::memcpy(&v, p_ + at_ - 8, 8);
        return std::isfinite(v) ? v : (ok_ = false, 0.0);
    }
    uint8_t RC() { return Take(1) ? p_[at_ - 1] : 0; }
    P3 Point() {
        P3 q;
        q.x = RD();
        q.y = RD();
        q.z = RD();
        return q;
    }
    // A count of items of `bytes` each that must fit in what is left.
    bool Count(uint32_t n, size_t bytes) {
        if (uint64_t(n) * bytes > Left()) ok_ = false;
        return ok_;
    }
    // A zero-terminated 8-bit string padded to four bytes.
    std::string PS() {
        std::string s;
        while (ok_ && at_ < n_ && p_[at_] != 0) s += char(p_[at_++]);
        if (at_ >= n_) {
            ok_ = false;
            return s;
        }
        ++at_;
        Pad();
        return s;
    }
    // The same in UTF-16 code units, two zero bytes ending it.
    std::u16string PUS() {
        std::u16string s;
        while (ok_ && at_ + 1 < n_ && (p_[at_] != 0 || p_[at_ + 1] != 0)) {
            s += char16_t(p_[at_] | p_[at_ + 1] << 8);
            at_ += 2;
        }
        if (at_ + 1 >= n_) {
            ok_ = false;
            return s;
        }
        at_ += 2;
        Pad();
        return s;
    }

private:
    bool Take(size_t k) {
        if (!ok_ || k > n_ - at_) return ok_ = false;
        at_ += k;
        return true;
    }
    void Pad() {
        while (at_ % 4 && at_ < n_) ++at_;
    }
    const uint8_t* p_;
    size_t n_, at_ = 0;
    bool ok_ = true;
};

struct Decoder {
    const mmObject& properties;
    DrawingDatabase& db;
    std::shared_ptr<mmProxy> proxy = std::make_shared<mmProxy>();
    mmObject current;  // the properties the next parts take
    std::vector<Xform> xforms = {Xform{}};
    size_t points = 0;

    Decoder(const mmObject& p, DrawingDatabase& d) : properties(p), db(d) { current.CopyCommonProperties(p); }

    Vertex2 Plan(const P3& p) const {
        const P3 q = xforms.back().Apply(p);
        return {q.x, q.y};
    }
    bool Room(size_t n) {
        if (points + n > kMaxProxyPoints || proxy->parts.size() >= kMaxProxyPrimitives) return false;
        points += n;
        return true;
    }
    void Add(const EntityPtr& e) {
        if (!e) return;
        e->CopyCommonProperties(current);
        e->UpdateExtents();
        proxy->parts.push_back(e);
    }
    void Polyline(const std::vector<P3>& pts, bool closed) {
        if (pts.size() < 2 || !Room(pts.size() + 1)) return;
        auto e = std::make_shared<mmPolyline>();
        for (const P3& p : pts) {
            const Vertex2 v = Plan(p);
            e->AddVertex(v.x, v.y);
        }
        if (closed) e->AddVertex(e->vertices[0].x, e->vertices[0].y);
        Add(e);
    }
    // A circle or arc in the plane of `normal`, seen in plan (its centre and
    // radius through the transform; tilted ones as their plan circle).
    void Arc(const P3& center, double radius, const P3& normal, const P3& startVector, double sweep, bool whole) {
        if (!(radius > 0) || !Room(2)) return;
        const Vertex2 c = Plan(center);
        const double r = radius * xforms.back().PlanScale();
        if (!(r > 0) || !std::isfinite(r)) return;
        if (whole) {
            auto e = std::make_shared<mmCircle>();
            e->AddVertex(c.x, c.y);
            e->SetRadius(r);
            Add(e);
            return;
        }
        // The start point's direction in plan; seen from below the sweep
        // runs the other way.
        const P3 s0{center.x + startVector.x, center.y + startVector.y, center.z + startVector.z};
        const Vertex2 s = Plan(s0);
        double start = std::atan2(s.y - c.y, s.x - c.x) * 180 / kPi;
        double degrees = sweep * 180 / kPi * (normal.z < 0 ? -1 : 1);
        if (degrees < 0) {
            start += degrees;
            degrees = -degrees;
        }
        auto e = std::make_shared<mmArc>();
        e->AddVertex(c.x, c.y);
        e->radius = r;
        e->startAngle = start;
        e->endAngle = start + std::min(degrees, 360.0);
        Add(e);
    }
    // The circle through three points; false when they lie on a line.
    static bool Circumcircle(const P3& a, const P3& b, const P3& c, P3& center, double& radius) {
        const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        if (!(std::fabs(d) > 1e-12)) return false;
        const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
        center.x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
        center.y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
        center.z = a.z;
        radius = std::hypot(a.x - center.x, a.y - center.y);
        return std::isfinite(radius);
    }
    void Text(const P3& at, const P3& direction, double height, double widthFactor, double oblique,
              const std::u32string& text) {
        if (text.empty() || !(height > 0) || !Room(text.size())) return;
        const GlyphCache& glyphs = db.FaceGlyphs(0);
        auto e = std::make_shared<mmText>(DrawnText(text, TextKind::Line), glyphs);
        e->CopyCommonProperties(current);
        const Vertex2 p = Plan(at);
        const P3 tip{at.x + direction.x, at.y + direction.y, at.z + direction.z};
        const Vertex2 q = Plan(tip);
        TextPlacement t;
        t.insertX = p.x;
        t.insertY = p.y;
        t.height = height * xforms.back().PlanScale();
        t.rotationDegrees = std::atan2(q.y - p.y, q.x - p.x) * 180 / kPi;
        t.widthFactor = widthFactor;
        t.obliqueDegrees = oblique * 180 / kPi;
        PlaceText(*e, t, glyphs);
        proxy->parts.push_back(e);
    }
    void Color(int32_t index) {
        if (index == 256 || index == 0) {  // by layer, by block: the entity's own
            current.SetColor(properties.rgb, properties.colorIndex);
            return;
        }
        if (index >= 1 && index <= 255) current.SetColor(PaletteRgb(index), index);
    }
    // One chunk; false when its fields do not fit.
    bool Chunk(uint32_t type, Reader& r);
};

bool Decoder::Chunk(uint32_t type, Reader& r) {
    switch (type) {
    case 2: {  // circle
        const P3 c = r.Point();
        const double radius = r.RD();
        const P3 n = r.Point();
        if (r.Ok()) Arc(c, radius, n, {}, 0, true);
        break;
    }
    case 3: {  // circle through three points
        const P3 a = r.Point(), b = r.Point(), c = r.Point();
        P3 center;
        double radius = 0;
        if (r.Ok() && Circumcircle(a, b, c, center, radius)) Arc(center, radius, {0, 0, 1}, {}, 0, true);
        break;
    }
    case 4: {  // arc: centre, radius, normal, start vector, sweep, type
        const P3 c = r.Point();
        const double radius = r.RD();
        const P3 n = r.Point(), start = r.Point();
        const double sweep = r.RD();
        r.RL();
        if (!r.Ok()) break;
        const double len = std::sqrt(start.x * start.x + start.y * start.y + start.z * start.z);
        if (len > 0) Arc(c, radius, n, {start.x / len * radius, start.y / len * radius, start.z / len * radius}, sweep, false);
        break;
    }
    case 5: {  // arc through three points
        const P3 a = r.Point(), b = r.Point(), c = r.Point();
        r.RL();
        P3 center;
        double radius = 0;
        if (!r.Ok() || !Circumcircle(a, b, c, center, radius)) break;
        const double t0 = std::atan2(a.y - center.y, a.x - center.x), t1 = std::atan2(b.y - center.y, b.x - center.x),
                     t2 = std::atan2(c.y - center.y, c.x - center.x);
        auto ccw = [](double from, double to) {
            double d = to - from;
            while (d < 0) d += 2 * kPi;
            return d;
        };
        // Counterclockwise from a to c when b lies on that way, else clockwise.
        const bool forward = ccw(t0, t1) <= ccw(t0, t2);
        const double sweep = forward ? ccw(t0, t2) : -ccw(t2, t0);
        Arc(center, radius, {0, 0, 1}, {a.x - center.x, a.y - center.y, 0}, sweep, false);
        break;
    }
    case 6: case 7: case 32: {  // polyline, polygon, polyline with normal
        const uint32_t n = r.RL();
        if (!r.Count(n, 24)) break;
        std::vector<P3> pts(n);
        for (P3& p : pts) p = r.Point();
        if (r.Ok()) Polyline(pts, type == 7);
        break;
    }
    case 8: {  // mesh: rows x columns of vertices
        const uint32_t rows = r.RL(), cols = r.RL();
        if (rows > 0 && !r.Count(cols, 24)) break;
        if (!r.Count(uint32_t(std::min<uint64_t>(uint64_t(rows) * cols, UINT32_MAX)), 24)) break;
        if (!Room(size_t(rows) * cols * 2)) break;
        std::vector<Vertex2> pts;
        pts.reserve(size_t(rows) * cols);
        for (uint64_t i = 0; i < uint64_t(rows) * cols; ++i) pts.push_back(Plan(r.Point()));
        if (r.Ok())
            if (auto m = MakePolygonMesh(pts, int32_t(rows), int32_t(cols), false, false)) Add(m);
        break;  // the edge, face and vertex traits that follow are not needed
    }
    case 9: {  // shell: points, then faces as a count and that many numbers
        const uint32_t n = r.RL();
        if (!r.Count(n, 24) || !Room(n)) break;
        std::vector<Vertex2> pts;
        pts.reserve(n);
        for (uint32_t i = 0; i < n; ++i) pts.push_back(Plan(r.Point()));
        const uint32_t entries = r.RL();
        if (!r.Count(entries, 4)) break;
        std::vector<int32_t> faces(entries);
        for (int32_t& v : faces) v = r.SL();
        size_t refused = 0;
        if (r.Ok())
            if (auto m = MakeFaceListMesh(pts, faces, refused)) Add(m);
        break;  // traits follow
    }
    case 10: case 36: {  // text: point, normal, direction, height, width factor, oblique, string
        const P3 at = r.Point();
        r.Point();
        const P3 dir = r.Point();
        const double height = r.RD(), width = r.RD(), oblique = r.RD();
        std::u32string text;
        if (type == 10) {
            const std::string bytes = r.PS();
            text = DrawnTextFromBytes(bytes, TextKind::Line, db.texts);
        } else {
            text = Utf16ToCodePoints(r.PUS());
        }
        if (r.Ok()) Text(at, dir, height, width, oblique, text);
        break;
    }
    case 11: case 38: {  // text with its flags: point, normal, direction, string, length, raw, sizes
        const P3 at = r.Point();
        r.Point();
        const P3 dir = r.Point();
        std::u32string text;
        if (type == 11) text = DrawnTextFromBytes(r.PS(), TextKind::Line, db.texts);
        else text = Utf16ToCodePoints(r.PUS());
        r.RL();
        r.RL();
        const double height = r.RD(), width = r.RD(), oblique = r.RD();
        if (r.Ok()) Text(at, dir, height, width, oblique, text);
        break;  // tracking, flags and fonts follow
    }
    case 14: Color(r.SL()); break;
    case 22: {  // true colour
        const uint8_t red = r.RC(), green = r.RC(), blue = r.RC();
        if (r.Ok()) current.SetColor(PackRgb(red, green, blue), current.colorIndex);
        break;
    }
    case 23: {
        const int32_t weight = r.SL();
        if (r.Ok() && weight >= 0 && weight <= 211) current.lineWidth = LineWeightToPixels(weight);
        break;
    }
    case 29: case 30: {  // push a model transform
        Xform x;
        for (double& v : x.m) v = r.RD();
        if (!r.Ok()) break;
        if (xforms.size() >= 64) return false;
        xforms.push_back(xforms.back().Then(x));
        break;
    }
    case 31:
        if (xforms.size() > 1) xforms.pop_back();
        break;
    default:  // extents, rays, lines of construction, layers, line types, markers, fills, clips, ...
        break;
    }
    return r.Ok();
}

}  // namespace

std::shared_ptr<mmProxy> DecodeProxyGraphics(const uint8_t* data, size_t size, const mmObject& properties,
                                             DrawingDatabase& db) {
    if (!data || size < 8) return nullptr;
    Decoder d(properties, db);
    Reader head(data, size);
    head.RL();  // the byte count
    const uint32_t chunks = head.RL();
    size_t at = 8;
    bool cut = false;
    for (uint32_t i = 0; i < chunks; ++i) {
        if (size - at < 8) {
            cut = at < size || i < chunks;
            break;
        }
        uint32_t chunkSize = 0, type = 0;
        std::memcpy(&chunkSize, data + at, 4);
        std::memcpy(&type, data + at + 4, 4);
        if (chunkSize < 8 || chunkSize > size - at) {
            cut = true;
            break;
        }
        Reader r(data + at + 8, chunkSize - 8);
        if (!d.Chunk(type, r)) {
            cut = true;
            break;
        }
        at += chunkSize;
        if (d.proxy->parts.size() >= kMaxProxyPrimitives) break;
    }
    if (cut) db.notes.Note("proxy graphics cut short where their sizes overrun");
    if (d.proxy->parts.empty()) return nullptr;
    d.proxy->CopyCommonProperties(properties);
    d.proxy->UpdateExtents();
    return d.proxy;
}
