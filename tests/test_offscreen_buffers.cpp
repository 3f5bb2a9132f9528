// The off-screen image's buffers: a stencil buffer only for a drawing that
// fills or clips through one (drawn again with it when that shows only while
// drawing), the rows written straight into the caller's memory, and a clear
// reason when the software driver cannot be had.
#include "CliHarness.h"

#include "drawing/DrawingDatabase.h"
#include "dxf/DxfReader.h"
#include "platform/OffscreenContext.h"
#include "render/GlCanvas.h"
#include "view/Renderer.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace clitest;

namespace {

// A red square solid hatch (0..10) and a diagonal line, the hatch either in
// the entities or in a block placed at the origin.
std::string HatchDxf(bool inBlock) {
    const std::string hatch =
        "0\nHATCH\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n"
        "92\n2\n72\n0\n73\n1\n93\n4\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n97\n0\n"
        "75\n0\n76\n1\n98\n0\n";
    const std::string line = "0\nLINE\n8\n0\n10\n-5\n20\n-5\n30\n0\n11\n15\n21\n15\n31\n0\n";
    std::string s;
    if (inBlock) {
        s += "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nH\n70\n0\n10\n0\n20\n0\n30\n0\n3\nH\n" + hatch +
             "0\nENDBLK\n8\n0\n0\nENDSEC\n";
    }
    s += "0\nSECTION\n2\nENTITIES\n" + line;
    s += inBlock ? "0\nINSERT\n8\n0\n2\nH\n10\n0\n20\n0\n30\n0\n" : hatch;
    return s + "0\nENDSEC\n0\nEOF\n";
}

class OffscreenBuffers : public CliHarness {
protected:
    bool Read(DrawingDatabase& db, const std::string& name, const std::string& dxf) {
        db.ResetDrawing(false, false);
        return ReadDxfFile(db, Write(name, dxf).wstring());
    }
};

}  // namespace

TEST(OffscreenContext, HasAStencilOnlyWhenAsked) {
    // In turn on one thread, as conversions come: each context is what it
    // was asked for and draws.
    for (bool stencil : {false, true, false, true}) {
        auto context = OffscreenContext::Create(8, 8, stencil);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->Stencil(), stencil);
        GLint bits = -1;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        EXPECT_EQ(bits, stencil ? 8 : 0);
        glClearColor(0, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        uint8_t rows[8 * 24];
        ASSERT_TRUE(context->ReadBgr24(rows, 24));
        EXPECT_EQ(rows[0], 255);
        EXPECT_EQ(rows[2], 0);
    }
}

TEST(OffscreenContext, AMissingDriverGivesItsReason) {
    // Mesa's loaders look in LIBGL_DRIVERS_PATH first; a thread's screen is
    // made on its first context, so a new thread sees the folder set here.
    ASSERT_EQ(setenv("LIBGL_DRIVERS_PATH", "/nonexistent-driver-folder", 1), 0);
    bool made = true;
    std::string reason;
    std::thread([&] {
        made = OffscreenContext::Create(8, 8) != nullptr;
        reason = OffscreenContext::LastError();
    }).join();
    unsetenv("LIBGL_DRIVERS_PATH");
    EXPECT_FALSE(made);
    EXPECT_NE(reason.find("/nonexistent-driver-folder/swrast_dri.so"), std::string::npos) << reason;
    // Other threads keep their driver.
    EXPECT_TRUE(OffscreenContext::Create(8, 8));
    EXPECT_STREQ(OffscreenContext::LastError(), "");
}

TEST_F(OffscreenBuffers, TheCommandSaysWhyNoContextCanBeMade) {
    Write("d.dxf", HatchDxf(false));
    ASSERT_EQ(setenv("LIBGL_DRIVERS_PATH", "/nonexistent-driver-folder", 1), 0);
    std::string out, err;
    const int code = Run("-o d.png d.dxf", out, err);
    unsetenv("LIBGL_DRIVERS_PATH");
    EXPECT_EQ(code, 10);
    EXPECT_NE(err.find("Error generating image from DXF file!"), std::string::npos) << err;
    EXPECT_NE(err.find("swrast_dri.so cannot be loaded"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "d.png"));
}

TEST(GlCanvas, WithoutAStencilALargeFillStopsTheCanvas) {
    const int w = 200, h = 200;
    auto context = OffscreenContext::Create(w, h, false);
    ASSERT_TRUE(context);
    GlCanvas canvas(w, h, -0.5f * w, -0.5f * h);
    const CanvasPoint line[2] = {{1, 1}, {100, 100}};
    canvas.Stroke(line, 2, false, Pen{});
    auto square = [&](float side, FillRule rule) {
        const CanvasPoint p[4] = {{2, 2}, {2 + side, 2}, {2 + side, 2 + side}, {2, 2 + side}};
        const size_t ends[1] = {4};
        canvas.Fill(p, ends, 1, rule);
    };
    square(150, FillRule::Pieces);  // convex pieces need no stencil
    EXPECT_FALSE(canvas.Stopped());
    square(20, FillRule::EvenOdd);  // small: filled in the line layer
    EXPECT_FALSE(canvas.Stopped());
    square(150, FillRule::EvenOdd);
    EXPECT_TRUE(canvas.Stopped());
}

TEST_F(OffscreenBuffers, AFillFoundOnlyWhileDrawingIsDrawnAsOneSeenAtOnce) {
    // At the top the hatch gets the stencil at once; in a block it shows only
    // as the block is drawn, and the image is drawn again with one.
    DrawingDatabase top, block;
    ASSERT_TRUE(Read(top, "top.dxf", HatchDxf(false)));
    ASSERT_TRUE(Read(block, "block.dxf", HatchDxf(true)));
    auto a = RenderDrawing(top, 101, 0, false);
    auto b = RenderDrawing(block, 101, 0, false);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    EXPECT_TRUE(a->bits == b->bits);
    // Inside the square, away from the line, is the hatch's red: the frame
    // is -6..16 (the line's ends and a margin of 5%), the point (7.5, 2.5).
    const uint8_t* p = b->PixelFromTop(int(b->width * 13.5 / 22), int(b->height * 13.5 / 22));
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[0], 0);
}

TEST_F(OffscreenBuffers, TheRowsGivenAreWrittenWhole) {
    // Odd widths pad their rows; memory full of a byte the image cannot hold
    // (it draws only black, white and red) shows any byte left unwritten.
    for (int width : {101, 102, 103, 104}) {
        DrawingDatabase db;
        ASSERT_TRUE(Read(db, "d.dxf", HatchDxf(true)));
        std::vector<uint8_t> memory;
        size_t rowBytes = 0;
        int height = 0;
        const ImageRows rows = [&](int w, int h, size_t stride) -> uint8_t* {
            EXPECT_EQ(w, width);
            rowBytes = stride;
            height = h;
            memory.assign(stride * size_t(h), 0xAB);
            return memory.data();
        };
        ASSERT_TRUE(RenderDrawingInto(db, width, 0, false, rows));
        ASSERT_EQ(rowBytes % 4, 0u);
        ASSERT_GE(rowBytes, size_t(width) * 3);
        size_t unwritten = 0, padding = 0;
        for (int y = 0; y < height; ++y)
            for (size_t x = 0; x < rowBytes; ++x) {
                const uint8_t v = memory[size_t(y) * rowBytes + x];
                unwritten += v == 0xAB;
                padding += x >= size_t(width) * 3 && v != 0;
            }
        EXPECT_EQ(unwritten, 0u) << width;
        EXPECT_EQ(padding, 0u) << width;
        // And the image is the one RenderDrawing gives.
        auto bitmap = RenderDrawing(db, width, 0, false);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(std::memcmp(bitmap->bits.data(), memory.data(), memory.size()), 0) << width;
    }
}

TEST_F(OffscreenBuffers, NoRowsNoImage) {
    DrawingDatabase db;
    ASSERT_TRUE(Read(db, "d.dxf", HatchDxf(false)));
    bool asked = false;
    EXPECT_FALSE(RenderDrawingInto(db, 64, 0, false, [&](int, int, size_t) -> uint8_t* {
        asked = true;
        return nullptr;
    }));
    EXPECT_TRUE(asked);
}
