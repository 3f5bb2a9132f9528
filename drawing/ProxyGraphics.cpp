#include "drawing/ProxyGraphics.h"

#include "drawing/DrawingDatabase.h"
#include "drawing/EntityProperties.h"
#include "drawing/ProxyLwPolyline.h"
#include "entities/ObjectCoordinates.h"
#include "entities/mmHatch.h"
#include "entities/mmRay.h"
#include "entities/ReaderText.h"
#include "entities/TextPlacement.h"
#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmMesh.h"
#include "entities/mmPolyline.h"
#include "entities/mmText.h"
#include "render/AciPalette.h"

#include <cmath>
#include <cstdlib>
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
    // Whether the plan is seen mirrored.
    bool Mirrors() const { return m[0] * m[5] - m[1] * m[4] < 0; }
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
    // Where the next field starts (Count has checked what follows).
    const uint8_t* Here() const { return p_ + at_; }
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
    const RawEntityProperties& entity;
    const bool inBlock;
    DrawingDatabase& db;
    std::shared_ptr<mmProxy> proxy = std::make_shared<mmProxy>();
    // The properties the next parts take, as stored and resolved.
    RawEntityProperties raw;
    mmObject current;
    bool resolved = false;
    bool fill = false;
    std::vector<Xform> xforms = {Xform{}};
    size_t refusedPushes = 0;  // transforms past the stack's depth: their pops are refused too
    // The clip areas pushed, innermost last: indexes of proxy->clips, -1
    // for one refused (the parts take the innermost not refused); pushes
    // past the stack's depth only counted.
    std::vector<int32_t> clips;
    size_t deepClips = 0, clipPoints = 0;
    int32_t CurrentClip() const {
        for (auto it = clips.rbegin(); it != clips.rend(); ++it)
            if (*it >= 0) return *it;
        return -1;
    }
    size_t points = 0;

    Decoder(const RawEntityProperties& e, bool block, DrawingDatabase& d) : entity(e), inBlock(block), db(d), raw(e) {}

    Vertex2 Plan(const P3& p) const {
        const P3 q = xforms.back().Apply(p);
        return {q.x, q.y};
    }
    bool Room(size_t n) {
        if (points + n > kMaxProxyPoints || proxy->parts.size() >= kMaxProxyPrimitives) return false;
        points += n;
        return true;
    }
    void Changed() { resolved = false; }
    const mmObject& Current() {
        if (!resolved) {
            current = mmObject();
            ResolveEntityProperties(db, raw, inBlock, current);
            resolved = true;
        }
        return current;
    }
    void Add(const EntityPtr& e) {
        if (!e) return;
        e->CopyCommonProperties(Current());
        e->UpdateExtents();
        proxy->parts.push_back(e);
        proxy->partClips.push_back(CurrentClip());
    }
    // A loop filled solid: a hatch of one polyline edge.
    void Filled(const std::vector<Vertex2>& loop) {
        if (loop.size() < 3) return;
        auto edge = std::make_shared<mmPolyline>();
        for (const Vertex2& v : loop) edge->AddVertex(v.x, v.y);
        edge->AddVertex(loop[0].x, loop[0].y);
        edge->UpdateExtents();
        auto h = std::make_shared<mmHatch>();
        h->AddLoop();
        h->AddEdge(edge, 0);
        h->FinishBoundary();
        Add(h);
    }
    void Polyline(const std::vector<P3>& pts, bool closed) {
        if (pts.size() < 2 || !Room(pts.size() + 1)) return;
        if (closed && fill && pts.size() >= 3) {
            std::vector<Vertex2> loop;
            loop.reserve(pts.size());
            for (const P3& p : pts) loop.push_back(Plan(p));
            Filled(loop);
            return;
        }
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
            if (fill) {
                e->UpdateExtents();
                auto h = std::make_shared<mmHatch>();
                h->AddLoop();
                h->AddEdge(e, 0);
                h->FinishBoundary();
                Add(h);
                return;
            }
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
    // A ray from `a` through `b`, or the whole line through both.
    void Ray(const P3& a, const P3& b, bool bothWays) {
        const Vertex2 p = Plan(a), q = Plan(b);
        const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
        if (!(len > 0) || !std::isfinite(len) || !Room(2)) return;
        Add(MakeRay(p.x, p.y, dx / len, dy / len, bothWays));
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
        e->CopyCommonProperties(Current());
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
        proxy->partClips.push_back(CurrentClip());
    }
    // A colour index: by layer the current layer's, by block the entity's.
    void ColorIndex(int32_t index) {
        if (index == 0) {
            raw.colorIndex = entity.colorIndex;
            raw.trueColor = entity.trueColor;
        } else if (index >= 1 && index <= 256) {
            raw.colorIndex = index;
            raw.trueColor = -1;
        } else {
            return;
        }
        Changed();
    }
    // A colour word: a method in the high byte (by layer, by block, true
    // colour, index) and its value below.
    void ColorWord(uint32_t word) {
        switch (word >> 24) {
        case 0xC0: ColorIndex(256); break;
        case 0xC1: ColorIndex(0); break;
        case 0xC2:
            raw.trueColor = int32_t(word & 0xFFFFFF);
            Changed();
            break;
        case 0xC3: ColorIndex(int32_t(word & 0xFF)); break;
        default: break;  // none, or a colour of a book this drawing cannot name
        }
    }
    void Layer(uint32_t index) {
        const std::string* name = db.LayerNameAt(index);
        if (!name) return;
        raw.layer = *name;
        Changed();
    }
    void LineType(uint32_t index) {
        if (index == 0xFFFFFFFFu || index == 0x7FFF) {
            raw.lineType = "BYLAYER";
        } else if (index == 0xFFFFFFFEu || index == 0x7FFE) {
            raw.lineType = "BYBLOCK";
        } else if (const std::string* key = db.lineTypes.KeyAt(index)) {
            raw.lineType = *key;
        } else {
            return;
        }
        Changed();
    }
    // A PUSH_CLIP: its area entered on the stack, refused or not.
    void PushClip(Reader& r);
    // Its area: the boundary's points from its origin through the
    // boundary's transform and the current one; -1 when refused.
    int32_t ClipArea(Reader& r);
    // One chunk; false when its fields do not fit.
    bool Chunk(uint32_t type, Reader& r);
    bool unknown = false;  // a chunk of a type this decoder does not know
};

void Decoder::PushClip(Reader& r) {
    if (clips.size() >= 64) ++deepClips;
    else clips.push_back(ClipArea(r));
}

int32_t Decoder::ClipArea(Reader& r) {
    r.Point();  // extrusion
    const P3 origin = r.Point();
    const uint32_t n = r.RL();
    if (!r.Count(n, 16)) return -1;
    std::vector<P3> local(n);
    for (P3& p : local) {
        p.x = r.RD();
        p.y = r.RD();
    }
    Xform boundary;
    for (double& v : boundary.m) v = r.RD();
    if (!r.Ok()) return -1;
    // The rest (the block's inverse transform, front and back clips, whether
    // the boundary is drawn) does not change the plan.
    const Xform to = xforms.back().Then(boundary);
    std::vector<Vertex2> loop;
    auto at = [&](double x, double y) {
        const P3 q = to.Apply({x + origin.x, y + origin.y, origin.z});
        loop.push_back({q.x, q.y});
    };
    if (n == 2) {  // two corners of a rectangle
        at(local[0].x, local[0].y);
        at(local[1].x, local[0].y);
        at(local[1].x, local[1].y);
        at(local[0].x, local[1].y);
    } else {
        for (const P3& p : local) at(p.x, p.y);
    }
    if (loop.size() < 3 || proxy->clips.size() >= kMaxProxyClips || clipPoints + loop.size() > kMaxProxyClipPoints ||
        !Room(loop.size()))
        return -1;
    clipPoints += loop.size();
    proxy->clips.push_back(std::move(loop));
    return int32_t(proxy->clips.size() - 1);
}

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
        if (!r.Ok()) break;
        if (fill) {
            // Each face filled on its own (faces seen in plan overlap).
            std::vector<Vertex2> loop;
            for (size_t k = 0; k < faces.size();) {
                const int64_t count = std::llabs(int64_t(faces[k++]));
                if (count == 0 || uint64_t(count) > faces.size() - k) break;
                loop.clear();
                for (int64_t j = 0; j < count; ++j) {
                    const int32_t v = faces[k + size_t(j)];
                    if (v >= 0 && uint32_t(v) < n) loop.push_back(pts[size_t(v)]);
                }
                k += size_t(count);
                if (loop.size() == size_t(count) && Room(0)) Filled(loop);
            }
            break;
        }
        // The edges' traits: with visibilities (0 hidden), one flag per
        // face entry after the colours, layers, line types and markers.
        std::vector<uint8_t> shown;
        const uint32_t edgeFlags = r.RL();
        if (r.Ok() && (edgeFlags & 0xFFFF)) {
            size_t edges = 0;
            for (size_t k = 0; k < faces.size();) {
                const uint64_t count = uint64_t(std::llabs(int64_t(faces[k++])));
                if (count == 0 || count > faces.size() - k) break;
                edges += size_t(count);
                k += size_t(count);
            }
            for (uint32_t bit : {0x1u, 0x2u, 0x4u, 0x20u})
                if ((edgeFlags & bit) && r.Count(uint32_t(edges), 4))
                    for (size_t k = 0; k < edges; ++k) r.RL();
            if ((edgeFlags & 0x40) && r.Count(uint32_t(edges), 4)) {
                shown.resize(edges);
                for (uint8_t& v : shown) v = r.RL() != 0;
            }
        }
        // Traits that do not fit leave every edge shown.
        if (!r.Ok()) shown.clear();
        size_t refused = 0;
        if (auto m = MakeFaceListMesh(pts, faces, refused, shown.empty() ? nullptr : &shown)) Add(m);
        return true;  // the face and vertex traits that follow are not needed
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
    case 12: case 13: {  // construction line, ray: two points
        const P3 a = r.Point(), b = r.Point();
        if (r.Ok()) Ray(a, b, type == 12);
        break;
    }
    case 14: {
        const int32_t index = r.SL();
        if (r.Ok()) ColorIndex(index);
        break;
    }
    case 16: {
        const uint32_t index = r.RL();
        if (r.Ok()) Layer(index);
        break;
    }
    case 18: {
        const uint32_t index = r.RL();
        if (r.Ok()) LineType(index);
        break;
    }
    case 20: {  // fill: 1 on; 0 and 2 off
        const uint32_t on = r.RL();
        if (r.Ok()) fill = on == 1;
        break;
    }
    case 22: {  // colour word
        const uint32_t word = r.RL();
        if (r.Ok()) ColorWord(word);
        break;
    }
    case 23: {  // lineweight: hundredths of a millimetre, -1 by layer, -2 by block, -3 default
        const int32_t weight = r.SL();
        if (r.Ok() && weight >= -3 && weight <= 211) {
            raw.lineWeight = weight;
            Changed();
        }
        break;
    }
    case 24: {  // line type scale
        const double scale = r.RD();
        if (r.Ok() && scale > 0) {
            raw.lineTypeScale = scale;
            Changed();
        }
        break;
    }
    case 27: PushClip(r); break;
    case 28:
        if (deepClips) --deepClips;
        else if (!clips.empty()) clips.pop_back();
        break;
    case 29: case 30: {  // push a model transform
        Xform x;
        for (double& v : x.m) v = r.RD();
        if (!r.Ok()) break;
        if (xforms.size() >= 64) {
            ++refusedPushes;
            return false;
        }
        xforms.push_back(xforms.back().Then(x));
        break;
    }
    case 31:
        if (refusedPushes) --refusedPushes;
        else if (xforms.size() > 1) xforms.pop_back();
        break;
    case 33: {  // LWPOLYLINE: its bit-coded fields
        const uint32_t bytes = r.RL();
        if (!r.Count(bytes, 1)) break;
        ProxyLwPolyline lw;
        if (!DecodeProxyLwPolyline(r.Here(), bytes, lw)) return false;
        if (lw.points.size() < 2 || !Room(lw.points.size() * 2 + 1)) break;
        ObjectCoordinates ocs;
        ocs.Set(lw.normal[0], lw.normal[1], lw.normal[2]);
        const double turn = ocs.Mirrored() ? -1 : 1;
        const double widthScale = xforms.back().PlanScale();
        for (PolylinePoint& p : lw.points) {
            const Vertex2 w = ocs.ToPlan(p.x, p.y, lw.elevation);
            const Vertex2 v = Plan({w.x, w.y, 0});
            p.x = v.x;
            p.y = v.y;
            p.bulge *= turn * (xforms.back().Mirrors() ? -1 : 1);
            p.startWidth *= widthScale;
            p.endWidth *= widthScale;
        }
        Add(MakePolylineOfPoints(lw.points, lw.closed));
        break;
    }
    case 1: case 19: case 25: case 26: case 34: case 35: case 37:
        break;  // extents, markers, thickness, plot styles, materials, mappers: nothing in plan
    default:
        unknown = true;
        break;
    }
    return r.Ok();
}

}  // namespace

std::shared_ptr<mmProxy> DecodeProxyGraphics(const uint8_t* data, size_t size, const RawEntityProperties& raw,
                                             bool inBlock, const mmObject& properties, DrawingDatabase& db) {
    if (!data || size < 8) return nullptr;
    Decoder d(raw, inBlock, db);
    Reader head(data, size);
    head.RL();  // the byte count
    const uint32_t chunks = head.RL();
    size_t at = 8;
    bool cut = false, refused = false;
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
        // A chunk whose fields overrun its size is refused alone: its size
        // still says where the next one starts.
        Reader r(data + at + 8, chunkSize - 8);
        if (!d.Chunk(type, r)) refused = true;
        at += chunkSize;
        if (d.proxy->parts.size() >= kMaxProxyPrimitives) break;
    }
    if (cut) db.notes.Note("proxy graphics cut short where their sizes overrun");
    if (refused) db.notes.Note("proxy graphics records whose fields overrun their size refused");
    if (d.unknown) db.notes.Note("proxy graphics records of unknown types passed over");
    if (d.proxy->parts.empty()) return nullptr;
    d.proxy->CopyCommonProperties(properties);
    d.proxy->UpdateExtents();
    return d.proxy;
}
