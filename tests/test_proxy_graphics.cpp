// Proxy graphics: the primitives of a custom entity's stored graphics, the
// records that change what follows, and data that does not fit.
#include "drawing/DrawingDatabase.h"
#include "drawing/ProxyGraphics.h"
#include "entities/mmArc.h"
#include "entities/mmCircle.h"
#include "entities/mmText.h"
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

struct Decoded {
    DrawingDatabase db;
    std::shared_ptr<mmProxy> proxy;
    explicit Decoded(const std::vector<uint8_t>& bytes) {
        db.ResetDrawing(false, false);
        mmObject props;
        props.SetColor(PaletteRgb(7), 7);
        proxy = DecodeProxyGraphics(bytes.data(), bytes.size(), props, db);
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

TEST(ProxyGraphics, DataThatDoesNotFitEndsTheDecodingThere) {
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

TEST(DxfProxy, AProxyEntityDrawsItsGraphics) {
    // A circle of radius 5 at (3, 4) and a diagonal line, as hex in 310
    // groups of 64 characters; then a proxy whose hex is broken, then a line.
    Graphics g;
    g.Begin(2).P(3, 4).D(5).P(0, 0, 1).End();
    g.Begin(6).L(2).P(-15, -15).P(-5, -5).End();
    const std::vector<uint8_t> bytes = g.Bytes();
    static const char* kHex = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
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
