// The image a render produces: bottom-up rows of 24-bit BGR pixels, each row
// padded to a multiple of 4 bytes, no colour table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// An allocator whose resize leaves new bytes as they come (no zero fill):
// the rows of an image are written whole by whoever makes it, and a fill
// before would touch every page once more.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using ImageBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

struct Bitmap {
    int width = 0;
    int height = 0;
    int planes = 1;
    int bitsPerPixel = 24;
    ImageBytes bits;  // resize leaves the bytes unset; assign sets them

    static size_t Stride(int width, int bitsPerPixel) {
        return ((size_t(bitsPerPixel) * size_t(width) + 31) / 32) * 4;
    }
    size_t Stride() const { return Stride(width, bitsPerPixel); }

    // Blue, green, red of the pixel at column x of row y counted from the top.
    const uint8_t* PixelFromTop(int x, int y) const {
        return bits.data() + size_t(height - 1 - y) * Stride() + size_t(x) * 3;
    }
};
