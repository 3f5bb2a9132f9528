// An off-screen OpenGL 1.1 compatibility context, with 8 stencil bits or
// none, rendering into memory of its own. One exists only for one render call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class OffscreenContext {
public:
    virtual ~OffscreenContext() = default;

    // Creates a width x height context and makes it current; nullptr on any
    // failure (nothing is left behind). Without `stencil` the context may
    // have no stencil (nor depth) buffer: one image-sized buffer less to
    // allocate, clear and fault in; a platform that always has one may give
    // it anyway (Stencil() says). The previous context, if any, is
    // restored when the object is destroyed. Use and destroy it on the thread
    // that created it. Contexts of different threads draw at the same time.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, bool stencil = true);

    // Why the last Create on this thread failed, for a message ("" when it
    // did not, or for want of memory).
    static const char* LastError();

    // Largest side a context can have on this platform.
    static int MaxSide();

    // Copies the finished image as bottom-up 24-bit BGR rows, each row
    // `stride` bytes long (stride >= 3 * width, padding left untouched).
    virtual bool ReadBgr24(uint8_t* dst, size_t stride) = 0;

    // Whether the context has the 8 stencil bits.
    virtual bool Stencil() const = 0;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
};
