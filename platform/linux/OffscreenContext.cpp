// OSMesa form of the off-screen context: an RGBA colour buffer of our own with
// 24 depth and 8 stencil bits. The 24-bit OSMesa formats are not used: BGR is
// refused and RGB draws wrong colours with llvmpipe; the rows are converted to
// BGR by glReadPixels instead.
//
// Contexts on different threads do not render at the same time. Every OSMesa
// context of the process lives on one shared llvmpipe screen, and whenever a
// context maps a texture (the upload of glDrawPixels, glReadPixels, the copy
// into our colour buffer on glFlush and glFinish), llvmpipe walks the lists of
// textures held by the scenes of every context on that screen, without
// holding those contexts back. A context on another thread that recycles a
// scene at that moment frees the list being walked, and the walk reads freed
// memory. A scene is recycled by whichever draw call starts the next one, so
// no set of calls narrower than a context's whole use can be kept apart: a
// context holds the lock below from its creation until it is destroyed. Only
// the drawing into the context waits; reading the drawing, the measuring pass
// and the encoding of the image still run side by side.
#include "platform/OffscreenContext.h"

#include <GL/osmesa.h>
#include <GL/gl.h>

#include <mutex>
#include <new>
#include <vector>

namespace {

// Recursive: a thread may create a context while one of its own exists (the
// outer one is restored when the inner one goes).
std::recursive_mutex& RenderLock() {
    static std::recursive_mutex lock;
    return lock;
}

class OsMesaContext final : public OffscreenContext {
public:
    OsMesaContext() : hold_(RenderLock()) {}

    ~OsMesaContext() override {
        if (context_) {
            if (previous_ && previousBuffer_)
                OSMesaMakeCurrent(previous_, previousBuffer_, GL_UNSIGNED_BYTE, previousWidth_, previousHeight_);
            else
                OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
            OSMesaDestroyContext(context_);
        }
    }

    bool Init(int width, int height) {
        width_ = width;
        height_ = height;
        previous_ = OSMesaGetCurrentContext();
        if (previous_) {
            GLint w = 0, h = 0, format = 0;
            void* buffer = nullptr;
            if (OSMesaGetColorBuffer(previous_, &w, &h, &format, &buffer)) {
                previousBuffer_ = buffer;
                previousWidth_ = w;
                previousHeight_ = h;
            }
        }
        pixels_.assign(size_t(width) * size_t(height) * 4, 0);
        context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
        if (!context_) return false;
        if (!OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, width, height)) return false;
        OSMesaPixelStore(OSMESA_Y_UP, 1);
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        return stencilBits >= 8;
    }

    bool ReadBgr24(uint8_t* dst, size_t stride) override {
        if (!dst || stride < size_t(width_) * 3) return false;
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        if (stride % 4 == 0 && stride == ((size_t(width_) * 3 + 3) & ~size_t(3))) {
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width_, height_, GL_BGR, GL_UNSIGNED_BYTE, dst);
        } else {
            for (int y = 0; y < height_; ++y)
                glReadPixels(0, y, width_, 1, GL_BGR, GL_UNSIGNED_BYTE, dst + size_t(y) * stride);
        }
        return glGetError() == GL_NO_ERROR;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

private:
    // First member: released after everything else is gone.
    std::unique_lock<std::recursive_mutex> hold_;
    OSMesaContext context_ = nullptr;
    OSMesaContext previous_ = nullptr;
    void* previousBuffer_ = nullptr;
    GLint previousWidth_ = 0, previousHeight_ = 0;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

}  // namespace

int OffscreenContext::MaxSide() { return 16384; }

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height) {
    if (width <= 0 || height <= 0 || width > MaxSide() || height > MaxSide()) return nullptr;
    std::unique_ptr<OsMesaContext> context(new (std::nothrow) OsMesaContext);
    if (!context) return nullptr;
    // The colour buffer is the only large allocation; a failure must not
    // escape into the host.
    try {
        if (!context->Init(width, height)) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return context;
}
