// WGL on a memory DC. The target is a 32-bit DIB section: Wine's renderer
// draws wrong colours into 24-bit ones. The image is copied BGRX -> BGR.
#include "platform/OffscreenContext.h"

#include <windows.h>
#include <GL/gl.h>

#include <cstring>

namespace {

// Create runs Init once. When Init returns false the object is destroyed, and the destructor
// undoes the steps that were reached, which is why it tests the handles first.
class WglContext : public OffscreenContext {
public:
    ~WglContext() override {
        if (rc_) {
            glFinish();
            GdiFlush();
            // The context that was current before Init comes back before rc_ is deleted; if there
            // was none, both values are null and the call leaves the thread without one.
            wglMakeCurrent(prevDc_, prevRc_);
            wglDeleteContext(rc_);
        }
        if (dc_) {
            // GDI does not delete a bitmap that is still selected into a DC, so the DC gets its
            // first one back before bitmap_ goes.
            if (oldBitmap_) SelectObject(dc_, oldBitmap_);
            DeleteDC(dc_);
        }
        if (bitmap_) DeleteObject(bitmap_);
    }

    bool Init(int width, int height) {
        width_ = width;
        height_ = height;
        dc_ = CreateCompatibleDC(nullptr);
        if (!dc_) return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;  // bottom-up, like the packed DIB
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap_ || !bits) return false;
        bits_ = static_cast<const uint8_t*>(bits);
        // The bitmap goes into the DC before the pixel format is set: a new memory DC holds a 1 x
        // 1 monochrome bitmap, which is no surface for this format.
        oldBitmap_ = static_cast<HBITMAP>(SelectObject(dc_, bitmap_));

        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI | PFD_STEREO_DONTCARE;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 32;
        pfd.cRedBits = 8;
        pfd.cRedShift = 16;
        pfd.cGreenBits = 8;
        pfd.cGreenShift = 8;
        pfd.cBlueBits = 8;
        pfd.cBlueShift = 0;
        pfd.cAccumBits = 64;
        pfd.cAccumRedBits = 16;
        pfd.cAccumGreenBits = 16;
        pfd.cAccumBlueBits = 16;
        pfd.cDepthBits = 32;
        pfd.cStencilBits = 8;
        pfd.iLayerType = PFD_MAIN_PLANE;
        int format = ChoosePixelFormat(dc_, &pfd);
        if (format == 0 || !SetPixelFormat(dc_, format, &pfd)) {
            // When the choice fails or is refused, format 1, the first of the DC's list, is tried
            // as it stands; the stencil test at the end decides whether it will do.
            PIXELFORMATDESCRIPTOR first{};
            if (DescribePixelFormat(dc_, 1, sizeof first, &first) == 0 || !SetPixelFormat(dc_, 1, &first)) return false;
        }
        prevRc_ = wglGetCurrentContext();
        prevDc_ = wglGetCurrentDC();
        rc_ = wglCreateContext(dc_);
        if (!rc_) return false;
        if (!wglMakeCurrent(dc_, rc_)) {
            wglDeleteContext(rc_);
            // Cleared so that the destructor skips its OpenGL calls and leaves the thread's
            // current context alone.
            rc_ = nullptr;
            return false;
        }
        GLint stencil = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        // Fewer than 8 bits fail Init, which is what lets Stencil() answer true without asking.
        return stencil >= 8;
    }

    bool ReadBgr24(uint8_t* dst, size_t stride) override {
        if (!dst || stride < size_t(width_) * 3) return false;
        // Drawing still queued in OpenGL or GDI has to reach the DIB's memory before the processor
        // reads it.
        glFinish();
        GdiFlush();
        // Rows of 32-bit pixels need no padding: width 5 gives 20 bytes here and 15 in dst, where
        // a stride of 16 leaves the last byte untouched.
        const size_t srcStride = size_t(width_) * 4;
        for (int y = 0; y < height_; ++y) {
            const uint8_t* s = bits_ + size_t(y) * srcStride;
            uint8_t* d = dst + size_t(y) * stride;
            for (int x = 0; x < width_; ++x, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        return true;
    }

    bool Stencil() const override { return true; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }

private:
    int width_ = 0, height_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HBITMAP oldBitmap_ = nullptr;
    const uint8_t* bits_ = nullptr;
    HGLRC rc_ = nullptr;
    HGLRC prevRc_ = nullptr;
    HDC prevDc_ = nullptr;
};

}  // namespace

int OffscreenContext::MaxSide() { return 16384; }

const char* OffscreenContext::LastError() { return ""; }

// The pixel format always has its stencil bits: GDI's renderer gives no
// cheaper one.
std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, bool) {
    if (width <= 0 || height <= 0 || width > MaxSide() || height > MaxSide()) return nullptr;
    // 4 bytes a pixel must fit comfortably in one allocation.
    if (uint64_t(width) * uint64_t(height) * 4 > (uint64_t(1) << 31)) return nullptr;
    auto ctx = std::make_unique<WglContext>();
    if (!ctx->Init(width, height)) return nullptr;
    return ctx;
}
