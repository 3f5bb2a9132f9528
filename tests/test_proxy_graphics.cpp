// Proxy graphics: the primitives of a custom entity's stored graphics, the
// records that change what follows, and data that does not fit.
#include "drawing/DrawingDatabase.h"
#include "drawing/EntityProperties.h"
#include "drawing/ProxyGraphics.h"
#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmMesh.h"
#include "entities/mmPolyline2D.h"
#include "entities/mmRay.h"
#include "entities/mmText.h"
#include "entities/DrawPass.h"
#include "render/RecordingCanvas.h"
#include "render/AciPalette.h"
#include "tests/dxf/FidelityImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using dxftest::Groups;
using fidelity::Image;

namespace {

// Writes graphics: chunks of little-endian fields, then the header.
class Graphics {
public:
    Graphics& Begin(uint32_t type) {
        start_ = body_.size();
        L(0);
        L(type);
        return *this;
    }
    Graphics& End() {
        const uint32_t size = uint32_t(body_.size() - start_);
        std::memcpy(&body_[start_], &size, 4);
        ++chunks_;
        return *this;
    }
    Graphics& L(uint32_t v) {
        for (int i = 0; i < 4; ++i) body_.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Graphics& D(double v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        body_.insert(body_.end(), b, b + 8);
        return *this;
    }
    Graphics& P(double x, double y, double z = 0) { return D(x).D(y).D(z); }
    Graphics& S(const std::string& s) {
        for (char c : s) body_.push_back(uint8_t(c));
        body_.push_back(0);
        while (body_.size() % 4) body_.push_back(0);
        return *this;
    }
    // A PUSH_CLIP of the boundary's points (x, y pairs) from the origin,
    // both transforms the identity, nothing clipped in depth.
    Graphics& Clip(const std::vector<double>& xy) {
        Begin(27).P(0, 0, 1).P(0, 0).L(uint32_t(xy.size() / 2));
        for (double v : xy) D(v);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 16; ++i) D(i % 5 == 0 ? 1 : 0);
        return L(0).L(0).D(0).D(0).L(0).End();
    }
    // Raw bytes, padded to four.
    Graphics& B(const std::vector<uint8_t>& bytes) {
        body_.insert(body_.end(), bytes.begin(), bytes.end());
        while (body_.size() % 4) body_.push_back(0);
        return *this;
    }
    Graphics& U(const std::u16string& s) {
        for (char16_t c : s) {
            body_.push_back(uint8_t(c));
            body_.push_back(uint8_t(c >> 8));
        }
        body_.push_back(0);
        body_.push_back(0);
        while (body_.size() % 4) body_.push_back(0);
        return *this;
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        const uint32_t total = uint32_t(body_.size() + 8);
        for (uint32_t v : {total, chunks_})
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

private:
    std::vector<uint8_t> body_;
    size_t start_ = 0;
    uint32_t chunks_ = 0;
};

// DWG bits: most significant bit first.
class BitWriter {
public:
    BitWriter& Bits(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (at_ % 8 == 0) bytes_.push_back(0);
            if ((v >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (at_ % 8));
            ++at_;
        }
        return *this;
    }
    BitWriter& RC(uint8_t v) { return Bits(v, 8); }
    BitWriter& RD(double v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        for (uint8_t c : b) RC(c);
        return *this;
    }
    BitWriter& BS(uint16_t v) { return Bits(0, 2).RC(uint8_t(v)).RC(uint8_t(v >> 8)); }
    BitWriter& BL(uint32_t v) { return Bits(1, 2).RC(uint8_t(v)); }  // below 256
    BitWriter& BD(double v) { return Bits(0, 2).RD(v); }
    BitWriter& DD(double v) { return Bits(3, 2).RD(v); }
    BitWriter& DDSame() { return Bits(0, 2); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
};

// The bytes as the hexadecimal digits of DXF groups 310.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* kHex = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

struct Decoded {
    DrawingDatabase db;
    RawEntityProperties raw;
    std::shared_ptr<mmProxy> proxy;
    explicit Decoded(const std::vector<uint8_t>& bytes, void (*tables)(DrawingDatabase&) = nullptr) {
        db.ResetDrawing(false, false);
        if (tables) tables(db);
        raw.colorIndex = 7;
        mmObject props;
        ResolveEntityProperties(db, raw, false, props);
        proxy = DecodeProxyGraphics(bytes.data(), bytes.size(), raw, false, props, db);
    }
    bool Cut() const { return !db.notes.NoteCounts().empty(); }
};

}  // namespace

TEST(ProxyGraphics, PrimitivesBecomeTheirEntities) {
    Graphics g;
    g.Begin(2).P(1, 2).D(3).P(0, 0, 1).End();                                   // circle
    g.Begin(4).P(0, 0).D(5).P(0, 0, 1).P(1, 0).D(3.141592653589793 / 2).L(0).End();  // quarter arc
    g.Begin(6).L(3).P(0, 0).P(10, 0).P(10, 10).End();                           // polyline
    g.Begin(7).L(3).P(0, 0).P(4, 0).P(4, 4).End();                              // polygon: closed
    g.Begin(14).L(1).End();                                                     // colour 1 for what follows
    g.Begin(10).P(5, 5).P(0, 0, 1).P(1, 0).D(2.5).D(1).D(0).S("AB").End();      // text
    g.Begin(36).P(5, 9).P(0, 0, 1).P(0, 1).D(2).D(1).D(0).U(u"\u00e9t\u00e9").End();  // UTF-16 text, upwards
    Decoded d(g.Bytes());
    ASSERT_TRUE(d.proxy);
    EXPECT_FALSE(d.Cut());
    const auto& parts = d.proxy->parts;
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[0]->type, TypeCode::Circle);
    EXPECT_EQ(static_cast<const mmCircle&>(*parts[0]).radius, 3);
    const auto& arc = static_cast<const mmArc&>(*parts[1]);
    EXPECT_NEAR(arc.startAngle, 0, 1e-9);
    EXPECT_NEAR(arc.endAngle, 90, 1e-9);
    EXPECT_EQ(parts[2]->vertices.size(), 3u);
    EXPECT_EQ(parts[3]->vertices.size(), 4u) << "the polygon closes";
    EXPECT_EQ(parts[2]->colorIndex, 7);
    EXPECT_EQ(parts[4]->colorIndex, 1) << "the colour record changes what follows";
    EXPECT_EQ(static_cast<const mmText&>(*parts[4]).text, U"AB");
    EXPECT_EQ(static_cast<const mmText&>(*parts[5]).text, U"\u00e9t\u00e9");
    EXPECT_NEAR(static_cast<const mmText&>(*parts[5]).rotation, 90, 1e-9);
    EXPECT_NEAR(d.proxy->extents.maxX, 10, 1e-9);
}

TEST(ProxyGraphics, ModelTransformsApplyUntilPopped) {
    // Moved by (100, 0) and scaled by 2: the circle and the polyline; then
    // popped: a line at its own place.
    Graphics g;
    g.Begin(29);
    for (double v : {2.0, 0.0, 0.0, 100.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0}) g.D(v);
    g.End();
    g.Begin(2).P(1, 1).D(1).P(0, 0, 1).End();
    g.Begin(31).End();
    g.Begin(6).L(2).P(0, 0).P(1, 0).End();
    Decoded d(g.Bytes());
    ASSERT_TRUE(d.proxy);
    ASSERT_EQ(d.proxy->parts.size(), 2u);
    EXPECT_EQ(d.proxy->parts[0]->vertices[0].x, 102);
    EXPECT_EQ(static_cast<const mmCircle&>(*d.proxy->parts[0]).radius, 2);
    EXPECT_EQ(d.proxy->parts[1]->vertices[1].x, 1);
}

TEST(ProxyGraphics, DataThatDoesNotFitIsRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t parts;
    };
    Graphics good;
    good.Begin(2).P(0, 0).D(1).P(0, 0, 1).End();
    std::vector<Case> cases;
    {
        Graphics g = good;
        g.Begin(6).L(1000000).P(0, 0).End();  // a count far past the chunk
        cases.push_back({"huge count", g.Bytes(), 1});
    }
    {
        std::vector<uint8_t> b = good.Bytes();
        const uint32_t huge = 0x7FFFFFF0;
        std::memcpy(&b[8], &huge, 4);  // the first chunk claims more than the data
        cases.push_back({"chunk past the data", b, 0});
    }
    {
        std::vector<uint8_t> b = good.Bytes();
        b.resize(b.size() - 5);  // cut inside the circle
        cases.push_back({"truncated", b, 0});
    }
    {
        std::vector<uint8_t> b = good.Bytes();
        const uint32_t many = 1000;
        std::memcpy(&b[4], &many, 4);  // more chunks announced than present
        cases.push_back({"chunks missing", b, 1});
    }
    {
        Graphics g = good;
        g.Begin(10).P(0, 0).P(0, 0, 1).P(1, 0).D(1).D(1).D(0);
        g.L(0x41414141);  // a string that never ends inside its chunk
        g.End();
        cases.push_back({"unterminated text", g.Bytes(), 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d(c.bytes);
        EXPECT_EQ(d.proxy ? d.proxy->parts.size() : 0u, c.parts);
        EXPECT_TRUE(d.Cut());
    }
    Decoded none(std::vector<uint8_t>{1, 2, 3});
    EXPECT_FALSE(none.proxy);
}

TEST(ProxyGraphics, SubEntityRecordsResolveThroughTheTables) {
    // Layers 0, RED (colour 1), HIDDEN (off) and line types CONTINUOUS,
    // DASHED by their places in the tables.
    auto tables = [](DrawingDatabase& db) {
        LayerRecord red;
        red.name = L"RED";
        red.colorIndex = 1;
        red.rgb = PaletteRgb(1);
        db.AddLayer(red);
        LayerRecord hidden;
        hidden.name = L"HIDDEN";
        hidden.shown = 0;
        db.AddLayer(hidden);
        db.lineTypes.Add("ByBlock", {});
        db.lineTypes.Add("ByLayer", {});
        db.lineTypes.Add("Continuous", {});
        db.lineTypes.Add("Dashed", {5, -2});
    };
    auto line = [](Graphics& g) { g.Begin(6).L(2).P(0, 0).P(1, 0).End(); };
    Graphics g;
    g.Begin(22).L(0xC3000003).End();  // colour word: index 3
    line(g);
    g.Begin(22).L(0xC2FF8000).End();  // colour word: a true colour
    line(g);
    g.Begin(16).L(1).End();           // layer RED, by layer: red
    g.Begin(22).L(0xC0000000).End();
    line(g);
    g.Begin(18).L(1).End();           // line type DASHED
    line(g);
    g.Begin(18).L(0x7FFF).End();      // by layer again: solid
    g.Begin(23).L(100).End();         // lineweight 1 mm
    line(g);
    g.Begin(16).L(2).End();           // layer HIDDEN: not shown
    line(g);
    g.Begin(16).L(99).End();          // no such layer: the last one stays
    line(g);
    Decoded d(g.Bytes(), tables);
    ASSERT_TRUE(d.proxy);
    EXPECT_FALSE(d.Cut());
    const auto& parts = d.proxy->parts;
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0]->rgb, PaletteRgb(3));
    EXPECT_EQ(parts[1]->rgb, PackRgb(0xFF, 0x80, 0x00));
    EXPECT_EQ(parts[2]->rgb, PaletteRgb(1));
    EXPECT_EQ(parts[2]->layer, d.db.LayerNamed("RED")->number);
    EXPECT_EQ(parts[2]->linePattern, -1);
    EXPECT_GE(parts[3]->linePattern, 0) << "the second line type of the table is DASHED";
    EXPECT_EQ(parts[4]->linePattern, -1);
    EXPECT_GT(parts[4]->lineWidth, parts[3]->lineWidth);
    EXPECT_EQ(parts[5]->visible, 0);
    EXPECT_EQ(parts[6]->visible, 0);
    EXPECT_EQ(parts[0]->visible, 1);
}

TEST(ProxyGraphics, FillRaysAndClips) {
    Graphics g;
    g.Begin(20).L(1).End();                                          // fill on
    g.Begin(7).L(3).P(0, 0).P(4, 0).P(4, 4).End();                   // a filled triangle
    g.Begin(2).P(10, 0).D(1).P(0, 0, 1).End();                       // a filled circle
    g.Begin(6).L(3).P(0, 0).P(4, 0).P(4, 4).End();                   // an open polyline stays a line
    g.Begin(20).L(2).End();                                          // fill off
    g.Begin(7).L(3).P(0, 0).P(4, 0).P(4, 4).End();                   // an outline
    g.Begin(13).P(1, 1).P(2, 1).End();                               // a ray to the right
    g.Begin(12).P(0, 5).P(0, 6).End();                               // a vertical line both ways
    // A clip rectangle from (0, -1) to (5, 1), then a line across it.
    g.Clip({0, -1, 5, 1});
    g.Begin(6).L(2).P(-10, 0).P(10, 0).End();
    g.Begin(28).End();
    Decoded d(g.Bytes());
    ASSERT_TRUE(d.proxy);
    const auto& parts = d.proxy->parts;
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0]->type, TypeCode::Hatch);
    EXPECT_EQ(parts[1]->type, TypeCode::Hatch);
    EXPECT_EQ(parts[2]->type, TypeCode::Polyline);
    EXPECT_EQ(parts[3]->type, TypeCode::Polyline);
    EXPECT_EQ(parts[4]->type, TypeCode::Ray);
    EXPECT_EQ(parts[5]->type, TypeCode::Ray);
    EXPECT_TRUE(static_cast<const mmRay&>(*parts[5]).bothWays);
    EXPECT_FALSE(static_cast<const mmRay&>(*parts[4]).bothWays);
    ASSERT_EQ(d.proxy->partClips.size(), parts.size());
    EXPECT_EQ(d.proxy->partClips[5], -1);
    EXPECT_EQ(d.proxy->partClips[6], 0);
    ASSERT_EQ(d.proxy->clips.size(), 1u);
    EXPECT_EQ(d.proxy->clips[0].size(), 4u);
    EXPECT_NEAR(d.proxy->extents.maxX, 11, 1e-9) << "the clipped line reaches no further than its clip";
    EXPECT_NEAR(d.proxy->extents.minX, 0, 1e-9);

    // Drawn: the clipped line lies inside x 0 to 5.
    GlyphCache glyphs;
    BlockTable blocks;
    DrawPass pass(blocks, glyphs);
    RecordingCanvas canvas;
    d.proxy->Draw(canvas, pass, 1, 0, 0);
    const auto strokes = canvas.Of(RecordingCanvas::Op::Stroke);
    bool sawClipped = false;
    for (const RecordingCanvas::Shape* s : strokes)
        if (s->placed.size() == 2 && s->placed[0].y == 0 && s->placed[1].y == 0) {
            sawClipped = true;
            for (const RecordingCanvas::Placed& p : s->placed) {
                EXPECT_GE(p.x, 0 - 1e-9);
                EXPECT_LE(p.x, 5 + 1e-9);
            }
        }
    EXPECT_TRUE(sawClipped);
    EXPECT_EQ(canvas.Of(RecordingCanvas::Op::Fill).size(), 2u) << "the triangle and the circle";
}

TEST(ProxyGraphics, LightweightPolylinesAndRecordsRefusedAlone) {
    // A closed lightweight polyline of three points with a half-circle
    // bulge on its second segment, moved by a model transform.
    BitWriter lw;
    lw.BS(512 | 16).BL(3).BL(3);
    lw.RD(20).RD(0).DD(24).DDSame().DD(24).DD(4);
    lw.BD(0).BD(1).BD(0);
    Graphics g;
    g.Begin(29);
    for (double v : {1.0, 0.0, 0.0, 100.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0}) g.D(v);
    g.End();
    g.Begin(33).L(uint32_t(lw.Bytes().size())).B(lw.Bytes()).End();
    g.Begin(31).End();
    g.Begin(99).L(7).End();                           // a type no decoder knows
    g.Begin(33).L(4).B({0xFF, 0xFF, 0xFF, 0xFF}).End();  // bits that end inside their fields
    g.Begin(33).L(1000).End();                        // a byte count past the chunk
    g.Begin(6).L(1u << 30).P(0, 0).End();             // a count past the chunk
    g.Begin(6).L(2).P(0, 0).P(1, 0).End();            // still drawn
    Decoded d(g.Bytes());
    ASSERT_TRUE(d.proxy);
    const auto& parts = d.proxy->parts;
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[0]->type, TypeCode::Polyline);
    const auto* lwp = dynamic_cast<const mmPolyline2D*>(parts[0].get());
    ASSERT_TRUE(lwp);
    EXPECT_EQ(lwp->vertices.size(), 4u) << "closed";
    EXPECT_EQ(lwp->vertices[1].x, 124);
    EXPECT_EQ(lwp->vertices[2].y, 4);
    ASSERT_GE(lwp->bulges.size(), 2u);
    EXPECT_EQ(lwp->bulges[1], 1);
    EXPECT_NEAR(d.proxy->extents.maxX, 126, 1e-9) << "the bulge's half circle";
    EXPECT_EQ(parts[1]->vertices[1].x, 1) << "after the pop, at its own place";
    const auto notes = d.db.notes.NoteCounts();
    EXPECT_EQ(notes.count("proxy graphics records of unknown types passed over"), 1u);
    EXPECT_EQ(notes.count("proxy graphics records whose fields overrun their size refused"), 1u);
}

TEST(ProxyGraphics, ClipPopsUndoTheirPushesRefusedOrNot) {
    // Two clips pushed, one of them of a single point (refused), then a
    // line, the inner pop, a line, the outer pop, a line: the pops undo the
    // pushes in their order, refused or not.
    auto line = [](Graphics& g) { g.Begin(6).L(2).P(-10, 0).P(10, 0).End(); };
    const std::vector<double> good = {0, -1, 5, 1}, refused = {3, 3};
    struct Case {
        std::vector<double> outer, inner;
        std::vector<int32_t> partClips;  // of the lines: inside both, after the inner pop, after both
    };
    for (const Case& c : {Case{good, refused, {0, 0, -1}}, Case{refused, good, {0, -1, -1}}}) {
        Graphics g;
        g.Clip(c.outer);
        g.Clip(c.inner);
        line(g);
        g.Begin(28).End();
        line(g);
        g.Begin(28).End();
        line(g);
        Decoded d(g.Bytes());
        ASSERT_TRUE(d.proxy);
        EXPECT_EQ(d.proxy->clips.size(), 1u);
        EXPECT_EQ(d.proxy->partClips, c.partClips);
    }
    // Past kMaxProxyClips areas the pushes are refused; a line still draws.
    Graphics many;
    for (size_t i = 0; i < kMaxProxyClips + 10; ++i) many.Clip(good).Begin(28).End();
    line(many);
    Decoded d(many.Bytes());
    ASSERT_TRUE(d.proxy);
    EXPECT_EQ(d.proxy->clips.size(), kMaxProxyClips);
    EXPECT_EQ(d.proxy->partClips, (std::vector<int32_t>{-1}));
}

TEST(ProxyGraphics, ShellEdgesHiddenByTheirVisibilities) {
    // A square as two triangles; the diagonal (the third edge of the first
    // and the first of the second) hidden in both, or in the first only.
    struct Case {
        std::vector<uint32_t> shown;
        size_t edges;
    };
    for (const Case& c : {Case{{1, 1, 0, 0, 1, 1}, 4}, Case{{1, 1, 0, 1, 1, 1}, 5}, Case{{}, 5}}) {
        Graphics g;
        g.Begin(9).L(4).P(0, 0).P(1, 0).P(1, 1).P(0, 1);
        g.L(8).L(3).L(0).L(1).L(2).L(3).L(2).L(3).L(0);
        if (c.shown.empty()) {
            g.L(0);  // no edge traits
        } else {
            g.L(0x41);  // colours, then visibilities
            for (size_t k = 0; k < c.shown.size(); ++k) g.L(7);
            for (uint32_t v : c.shown) g.L(v);
        }
        g.L(0).L(0).End();
        g.Begin(6).L(2).P(0, 0).P(1, 0).End();  // what follows still draws
        Decoded d(g.Bytes());
        ASSERT_TRUE(d.proxy);
        ASSERT_EQ(d.proxy->parts.size(), 2u);
        const auto& mesh = static_cast<const mmMesh&>(*d.proxy->parts[0]);
        EXPECT_EQ(mesh.ends.size(), c.edges);
        EXPECT_FALSE(d.Cut());
    }
}

TEST(DxfProxy, AProxyEntityDrawsItsGraphics) {
    // A circle of radius 5 at (3, 4) and a diagonal line, as hex in 310
    // groups of 64 characters; then a proxy whose hex is broken, then a line.
    Graphics g;
    g.Begin(2).P(3, 4).D(5).P(0, 0, 1).End();
    g.Begin(6).L(2).P(-15, -15).P(-5, -5).End();
    const std::vector<uint8_t> bytes = g.Bytes();
    const std::string hex = Hex(bytes);
    std::string body = Groups({{0, "ACAD_PROXY_ENTITY"}, {8, "0"}, {62, "1"}, {92, std::to_string(bytes.size())}});
    for (size_t i = 0; i < hex.size(); i += 64) body += Groups({{310, hex.substr(i, 64)}});
    body += Groups({{0, "ACAD_PROXY_ENTITY"}, {8, "0"}, {92, "16"}, {310, "0800ZZ"}});
    body += Groups({{0, "LINE"}, {8, "0"}, {10, "10"}, {20, "-10"}, {11, "15"}, {21, "-15"}});
    Image img("proxy.dxf", body);
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(8, 4));
    EXPECT_TRUE(img.Inked(3, 9));
    EXPECT_FALSE(img.Inked(3, 4)) << "the centre";
    EXPECT_TRUE(img.Inked(-10, -10));
    EXPECT_TRUE(img.Inked(12.5, -12.5)) << "what follows the broken proxy";
    EXPECT_GT(img.At(8, 4).r, img.At(8, 4).b) << "colour 1: red";
    EXPECT_EQ(img.Drawing().notes.NotDrawnCounts().count("ACAD_PROXY_ENTITY"), 1u);
}

TEST(DxfProxy, ACustomEntityWithGraphicsIsDrawnFromThem) {
    // A custom entity carrying whole graphics (92 the byte count they begin
    // with) draws them; one whose 92 is something else, and one with none,
    // are passed over and listed; the line after them is drawn.
    Graphics g;
    g.Begin(6).L(2).P(-15, -15).P(-5, -5).End();
    const std::vector<uint8_t> bytes = g.Bytes();
    const std::string hex = Hex(bytes);
    const std::string count = std::to_string(bytes.size());
    std::string body = Groups({{0, "ACME_WIDGET"}, {8, "0"}, {62, "5"}, {100, "AcDbEntity"}, {92, count}, {310, hex}});
    body += Groups({{0, "ACME_WIDGET"}, {8, "0"}, {92, "3"}, {310, hex}});  // 92 not the graphics' size
    body += Groups({{0, "ACME_GADGET"}, {8, "0"}, {62, "1"}, {10, "0"}});
    body += Groups({{0, "LINE"}, {8, "0"}, {10, "10"}, {20, "-10"}, {11, "15"}, {21, "-15"}});
    Image img("custom.dxf", body);
    ASSERT_TRUE(img.Ok());
    EXPECT_TRUE(img.Inked(-10, -10));
    EXPECT_GT(img.At(-10, -10).b, img.At(-10, -10).r) << "colour 5: blue";
    EXPECT_TRUE(img.Inked(12.5, -12.5));
    size_t proxies = 0;
    for (const EntityPtr& e : img.Drawing().entities) proxies += e->type == TypeCode::Proxy;
    EXPECT_EQ(proxies, 1u);
    EXPECT_EQ(img.At(12.5, -12.5).r, img.At(12.5, -12.5).b) << "the gadget's colour 1 does not reach the line";
}
