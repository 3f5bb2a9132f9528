/*
 * Builds a bitmap block in two stages: NewDib allocates it, writes the header and returns it still
 * locked, and PackDib copies the rows in and unlocks it. PackDib converts no pixels, so it accepts
 * only bitmaps already in the packed layout.
 */
#include "render/PackDib.h"

#include <cstring>

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Lowest byte first, whatever the byte order of the machine.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

GlobalHandle NewDib(int width, int height, int bits, uint8_t** rows) {
    if (width <= 0 || height <= 0) return nullptr;
    // At 24 bits the table is empty and the rows start right at byte 40; at 8 bits they start at
    // 40 + 1024.
    const size_t colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const size_t table = colors * 4;
    const size_t stride = Bitmap::Stride(width, bits);
    const size_t imageSize = stride * size_t(height);
    // The header's size field has 32 bits.
    if (imageSize > 0xFFFFFFFFu) return nullptr;

    GlobalHandle block = GlobalBlockAlloc(40 + table);
    if (!block) return nullptr;
    GlobalHandle grown = GlobalBlockRealloc(block, 40 + table + imageSize);
    // A failed resize leaves the first block allocated, so it must be freed here.
    if (!grown) {
        GlobalBlockFree(block);
        return nullptr;
    }
    block = grown;

    uint8_t* p = static_cast<uint8_t*>(GlobalBlockLock(block));
    if (!p) {
        GlobalBlockFree(block);
        return nullptr;
    }
    Put32(p + 0, 40);
    Put32(p + 4, uint32_t(width));
    // A positive height marks the rows as bottom-up.
    Put32(p + 8, uint32_t(height));
    Put16(p + 12, 1);
    Put16(p + 14, uint16_t(bits));
    Put32(p + 16, 0);  // uncompressed
    Put32(p + 20, uint32_t(imageSize));
    // resolutions, colours used and important colours stay 0
    *rows = p + 40 + table;
    return block;
}

GlobalHandle PackDib(const Bitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    const int raw = bitmap.planes * bitmap.bitsPerPixel;
    // Rounds up to a depth the block can have; 16 bits gives 24, which then differs from the
    // bitmap's own depth and is refused below.
    const int bits = raw < 2 ? 1 : raw <= 4 ? 4 : raw <= 8 ? 8 : 24;
    const size_t imageSize = Bitmap::Stride(bitmap.width, bits) * size_t(bitmap.height);
    // The source rows must be laid out exactly as the packed rows.
    if (bits != bitmap.bitsPerPixel || bitmap.planes != 1 || bitmap.bits.size() < imageSize) return nullptr;
    uint8_t* rows = nullptr;
    GlobalHandle block = NewDib(bitmap.width, bitmap.height, bits, &rows);
    if (!block) return nullptr;
    std::memcpy(rows, bitmap.bits.data(), imageSize);
    GlobalBlockUnlock(block);
    return block;
}
