// The WGL context on a 32-bit DIB section: stencil, colours, BGR rows.
#include "platform/OffscreenContext.h"

#include <windows.h>
#include <GL/gl.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WglContext, DrawsColoursIntoBottomUpBgrRows) {
    const int w = 37, h = 20;  // odd width: rows padded to 112 bytes
    auto ctx = OffscreenContext::Create(w, h);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->Width(), w);
    EXPECT_EQ(ctx->Height(), h);
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(stencil, 8);

    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the lower left, so the vertices below are plain
    // pixel positions.
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // A red block in the lower left quarter, a blue one in the upper right.
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(0, 0); glVertex2f(10, 0); glVertex2f(10, 5); glVertex2f(0, 5);
    glEnd();
    // 200 / 255 lands exactly on level 200 of an 8-bit channel, which is the 0xC8 expected below.
    glColor3f(0, 0, 200.0f / 255.0f);
    glBegin(GL_QUADS);
    glVertex2f(27, 15); glVertex2f(37, 15); glVertex2f(37, 20); glVertex2f(27, 20);
    glEnd();

    const size_t stride = ((size_t(w) * 24 + 31) / 32) * 4;
    // The filling of 0x55 shows which bytes ReadBgr24 leaves alone. A row has 37 * 3 = 111 bytes
    // of pixels in a stride of 112, so its last byte must keep this value.
    std::vector<uint8_t> pixels(stride * h, 0x55);
    ASSERT_TRUE(ctx->ReadBgr24(pixels.data(), stride));
    auto px = [&](int x, int y) {  // y counted from the bottom row
        const uint8_t* p = &pixels[size_t(y) * stride + size_t(x) * 3];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    // The sampled points lie well inside the blocks and the background, so the rules for edge
    // pixels don't matter.
    EXPECT_EQ(px(2, 2), 0xFF0000u);
    EXPECT_EQ(px(32, 17), 0x0000C8u);
    EXPECT_EQ(px(20, 10), 0xFFFFFFu);
    EXPECT_EQ(pixels[stride - 1], 0x55);  // padding untouched
    // 110 bytes can't hold the 111 bytes of a row, so the call must refuse.
    EXPECT_FALSE(ctx->ReadBgr24(pixels.data(), size_t(w) * 3 - 1));
}

TEST(WglContext, StencilMasksDrawing) {
    auto ctx = OffscreenContext::Create(16, 16);
    ASSERT_NE(ctx, nullptr);
    glViewport(0, 0, 16, 16);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 16, 0, 16, -1, 1);
    glClearColor(1, 1, 1, 0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    // The first pass changes only the stencil; with colour writes off the image stays white.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0, 1);
    // Inverting turns the cleared 0 into all ones in the left half. The second pass looks only at
    // bit 0, which is then 1 there and 0 elsewhere.
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    glBegin(GL_QUADS);  // left half marked
    glVertex2f(0, 0); glVertex2f(8, 0); glVertex2f(8, 16); glVertex2f(0, 16);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 0, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);  // cover everything; only the marked half is inked
    glVertex2f(0, 0); glVertex2f(16, 0); glVertex2f(16, 16); glVertex2f(0, 16);
    glEnd();
    glDisable(GL_STENCIL_TEST);
    // 16 * 3 = 48 is already a multiple of 4, so the rows have no padding.
    std::vector<uint8_t> pixels(16 * 3 * 16);
    ASSERT_TRUE(ctx->ReadBgr24(pixels.data(), 48));
    // Row 8 is sampled at x = 3 in the marked half and at x = 12 outside it. One byte is enough to
    // tell black from white.
    EXPECT_EQ(pixels[8 * 48 + 3 * 3], 0);
    EXPECT_EQ(pixels[8 * 48 + 12 * 3], 255);
}

TEST(WglContext, RefusesImpossibleSizes) {
    EXPECT_EQ(OffscreenContext::Create(0, 10), nullptr);
    EXPECT_EQ(OffscreenContext::Create(10, -1), nullptr);
    // One pixel beyond the limit, the smallest width that must be refused for its size.
    EXPECT_EQ(OffscreenContext::Create(OffscreenContext::MaxSide() + 1, 10), nullptr);
}

TEST(WglContext, RestoresNoContextAfterwards) {
    // The test relies on earlier ones having left no context current on this thread. The inner
    // block ends the life of ctx before the last check.
    ASSERT_EQ(wglGetCurrentContext(), nullptr);
    {
        auto ctx = OffscreenContext::Create(8, 8);
        ASSERT_NE(ctx, nullptr);
        EXPECT_NE(wglGetCurrentContext(), nullptr);
    }
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

}  // namespace
