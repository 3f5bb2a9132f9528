/*
 * Decodes BMP pixels from an open file into top-down RGBA rows, keeping one pixel in `step` along
 * both sides so that large pictures come out reduced. The headers are read first, then the channel
 * masks or the palette, each from where the header says it lies. Size, extent and work budget are
 * settled before the pixel buffer is allocated. The kept rows are then sought and read one at a
 * time into a single row buffer.
 */
#include "platform/BmpPicture.h"

#include "platform/PictureSizing.h"

#include <cstring>

namespace {

// Little-endian, put together byte by byte, so neither the machine's byte order nor the alignment
// of `p` matters.
uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

// A channel of a bit-field pixel scaled to 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    // The loop ends because the mask is known to have a bit set.
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    const uint32_t top = mask >> shift;
    const uint32_t v = (pixel & mask) >> shift;
    // Rounded to nearest: mask 0x7C00 gives top 31, so v = 16 becomes (4080 + 15) / 31 = 132 and v
    // = 31 becomes 255. The product is 64 bits wide because a wide mask would overflow 32.
    return uint8_t((uint64_t(v) * 255 + top / 2) / top);
}

}  // namespace

PictureRead ReadBmpPicture(std::FILE* f, uint64_t fileBytes, PictureLimits& limits, Picture& out) {
    uint8_t head[14 + 124] = {0};
    // 26 bytes are the 14-byte file header and the smallest info header of 12. The first 18 reach
    // just past the info header's size field, which decides how much more to read.
    if (fileBytes < 26 || std::fread(head, 1, 18, f) != 18) return PictureRead::Damaged;
    if (head[0] != 'B' || head[1] != 'M') return PictureRead::NotPicture;
    const uint32_t pixelsAt = U32(head + 10), infoSize = U32(head + 14);
    if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) return PictureRead::NotPicture;
    // The size field is already in `head`, hence the 4 less. With the largest size accepted, 124,
    // this fills the array exactly.
    if (std::fread(head + 18, 1, infoSize - 4, f) != infoSize - 4) return PictureRead::Damaged;
    const uint8_t* info = head + 14;
    int64_t width, height;
    uint32_t bits, compression = 0, colours = 0;
    if (infoSize == 12) {
        width = U16(info + 4);
        height = int16_t(U16(info + 6));
        bits = U16(info + 10);
    } else {
        width = int32_t(U32(info + 4));
        height = int32_t(U32(info + 8));
        bits = U16(info + 14);
        compression = U32(info + 16);
        colours = U32(info + 32);
    }
    const bool topDown = height < 0;
    // The 64-bit type lets even the lowest 32-bit height be negated without overflow.
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) return PictureRead::Damaged;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return PictureRead::NotPicture;
    // 0: none; 3: bit fields (16 and 32 bits); 6: bit fields with alpha.
    if (compression != 0 && !((compression == 3 || compression == 6) && (bits == 16 || bits == 32)))
        return PictureRead::NotPicture;

    uint32_t masks[4] = {0, 0, 0, 0};
    // Without bit fields, 16-bit pixels hold five bits a channel, with the top bit unused.
    if (compression == 0 && bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (compression == 0 && bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression != 0) {
        if (infoSize >= 52) {
            for (int k = 0; k < 3; ++k) masks[k] = U32(info + 40 + 4 * k);
            if (infoSize >= 56) masks[3] = U32(info + 52);
        } else {
            // The masks follow a 40-byte header.
            uint8_t m[12];
            if (std::fread(m, 1, 12, f) != 12) return PictureRead::Damaged;
            for (int k = 0; k < 3; ++k) masks[k] = U32(m + 4 * k);
        }
    }

    // The palette (bits up to 8): after the header, 3 bytes an entry for the
    // OS/2 header, else 4.
    uint8_t palette[256][3] = {{0}};
    const uint32_t maxColours = bits <= 8 ? 1u << bits : 0;
    if (maxColours) {
        // A count of zero or one too large means a full table. Entries past `n` stay black, so an
        // index beyond a short palette still reads defined memory.
        const uint32_t n = colours == 0 || colours > maxColours ? maxColours : colours;
        const uint32_t entry = infoSize == 12 ? 3 : 4;
        const uint64_t at = 14 + uint64_t(infoSize) + (compression == 3 && infoSize == 40 ? 12 : 0);
        if (at + uint64_t(n) * entry > fileBytes || std::fseek(f, long(at), SEEK_SET) != 0) return PictureRead::Damaged;
        for (uint32_t k = 0; k < n; ++k) {
            uint8_t e[4];
            if (std::fread(e, 1, entry, f) != entry) return PictureRead::Damaged;
            // Entries are stored blue, green, red.
            palette[k][0] = e[2], palette[k][1] = e[1], palette[k][2] = e[0];
        }
        out.bitonal = bits == 1;
    }

    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    if (!PictureSizeBelievable(uint64_t(width), uint64_t(height), fileBytes)) return PictureRead::TooLarge;
    // `pixelsAt` is compared first so that the subtraction cannot wrap below zero.
    if (pixelsAt > fileBytes || stride * uint64_t(height) > fileBytes - pixelsAt) return PictureRead::Damaged;
    const uint64_t work = uint64_t(width) * uint64_t(height);
    if (work > limits.work) return PictureRead::OverBudget;
    // The full source size is charged, even if the step skips rows, and stays charged if a row
    // fails to read later.
    limits.work -= work;

    const uint32_t step = PictureStep(uint64_t(width), uint64_t(height), limits.maxPixels);
    out.sourceWidth = uint32_t(width);
    out.sourceHeight = uint32_t(height);
    out.width = SteppedSide(uint64_t(width), step);
    out.height = SteppedSide(uint64_t(height), step);
    // Filling with 255 makes the picture opaque; alpha is overwritten below only when there is an
    // alpha mask.
    out.rgba.assign(size_t(out.width) * out.height * 4, 255);
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint64_t source = uint64_t(y) * step;  // from the top
        // Bottom-up files store the last row first: with height 100 and step 3, output row 1 is
        // source row 3, stored as row 96.
        const uint64_t stored = topDown ? source : uint64_t(height) - 1 - source;
        const uint64_t at = pixelsAt + stored * stride;
        if (std::fseek(f, long(at), SEEK_SET) != 0 || std::fread(row.data(), 1, row.size(), f) != row.size())
            return PictureRead::Damaged;
        uint8_t* o = out.rgba.data() + size_t(y) * out.width * 4;
        for (uint32_t x = 0; x < out.width; ++x, o += 4) {
            const uint64_t sx = uint64_t(x) * step;
            if (bits <= 8) {
                const uint64_t bit = sx * bits;
                // The leftmost pixel is in the high bits of a byte: at 4 bits, sx = 3 starts at
                // bit 12, so byte 1 is shifted by 0 and its low half is the index.
                const uint32_t index = (row[size_t(bit / 8)] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                std::memcpy(o, palette[index], 3);
            } else if (bits == 24) {
                const uint8_t* p = row.data() + sx * 3;
                o[0] = p[2], o[1] = p[1], o[2] = p[0];
            } else {
                const uint8_t* p = row.data() + sx * (bits / 8);
                const uint32_t v = bits == 16 ? U16(p) : U32(p);
                o[0] = Channel(v, masks[0]);
                o[1] = Channel(v, masks[1]);
                o[2] = Channel(v, masks[2]);
                if (masks[3]) o[3] = Channel(v, masks[3]);
            }
        }
    }
    return PictureRead::Read;
}
