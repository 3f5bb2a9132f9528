#include "cli/ImageFile.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bottom-up 24-bit BGR rows.
struct Rows {
    int width = 0, height = 0;
    size_t stride = 0;
    const uint8_t* bottomUp = nullptr;
    const uint8_t* PixelFromTop(int x, int y) const {
        return bottomUp + size_t(height - 1 - y) * stride + size_t(x) * 3;
    }
};

bool RowsOf(const Bitmap& b, Rows& r, std::string& error) {
    if (b.width <= 0 || b.height <= 0 || b.bitsPerPixel != 24) {
        error = "bitmap has no pixels";
        return false;
    }
    if (b.bits.size() / b.Stride() < size_t(b.height)) {
        error = "bitmap is shorter than its size says";
        return false;
    }
    r = {b.width, b.height, b.Stride(), b.bits.data()};
    return true;
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool RowsOfDib(const uint8_t* dib, size_t size, Rows& r, std::string& error) {
    if (!dib || size < 40 || Get32(dib) != 40 || Get16(dib + 14) != 24 || Get32(dib + 16) != 0) {
        error = "not a 24-bit packed bitmap";
        return false;
    }
    const int32_t w = int32_t(Get32(dib + 4)), h = int32_t(Get32(dib + 8));
    if (w <= 0 || h <= 0) {
        error = "bitmap has no pixels";
        return false;
    }
    r = {w, h, (size_t(w) * 3 + 3) & ~size_t(3), dib + 40};
    if ((size - 40) / r.stride < size_t(h)) {
        error = "bitmap is shorter than its header says";
        return false;
    }
    return true;
}

bool WritePng(std::FILE* out, const Rows& b, const ImageWriteOptions& o, std::string& error) {
    const Rgb* key = o.transparent;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows(size_t(b.height));
    std::vector<uint8_t> rgba;
    if (key) {
        // BGRA rows, top-down, alpha 0 on the key colour.
        rgba.resize(size_t(b.width) * 4 * size_t(b.height));
        for (int y = 0; y < b.height; ++y) {
            uint8_t* d = rgba.data() + size_t(y) * size_t(b.width) * 4;
            for (int x = 0; x < b.width; ++x) {
                const uint8_t* s = b.PixelFromTop(x, y);
                d[4 * x] = s[0];
                d[4 * x + 1] = s[1];
                d[4 * x + 2] = s[2];
                d[4 * x + 3] = s[0] == key->b && s[1] == key->g && s[2] == key->r ? 0 : 255;
            }
            rows[size_t(y)] = d;
        }
    } else {
        for (int y = 0; y < b.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(b.PixelFromTop(0, y));
    }
    // libpng reports its errors by longjmp; nothing with a destructor is
    // created between here and the end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "PNG encoding failed";
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(b.width), png_uint_32(b.height), 8,
                 key ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Line drawings on a plain background: the fastest setting compresses them well.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_UP);
    if (o.dpi > 0) {
        const png_uint_32 perMetre = png_uint_32(o.dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WriteBmp(std::FILE* out, const Rows& b, const ImageWriteOptions& o, std::string& error) {
    const size_t pixels = b.stride * size_t(b.height);
    const uint64_t total = 14 + 40 + uint64_t(pixels);
    if (total > 0xFFFFFFFFu) {
        error = "image too large for a BMP file";
        return false;
    }
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(2, uint32_t(total));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(b.width));
    put32(22, uint32_t(b.height));
    header[26] = 1;
    header[28] = 24;
    put32(34, uint32_t(pixels));
    if (o.dpi > 0) {
        const uint32_t perMetre = uint32_t(o.dpi / 0.0254 + 0.5);
        put32(38, perMetre);
        put32(42, perMetre);
    }
    if (std::fwrite(header, 1, 54, out) != 54 || std::fwrite(b.bottomUp, 1, pixels, out) != pixels) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteRows(std::FILE* out, const Rows& rows, OutputFormat format, const ImageWriteOptions& options,
               std::string& error) {
    switch (format) {
    case OutputFormat::Png: return WritePng(out, rows, options, error);
    case OutputFormat::Bmp: return WriteBmp(out, rows, options, error);
    default: error = "not an image format"; return false;
    }
}

}  // namespace

bool WriteImage(std::FILE* out, const Bitmap& image, OutputFormat format, const ImageWriteOptions& options,
                std::string& error) {
    Rows rows;
    return RowsOf(image, rows, error) && WriteRows(out, rows, format, options, error);
}

bool WritePackedDib(std::FILE* out, const uint8_t* dib, size_t size, OutputFormat format,
                    const ImageWriteOptions& options, std::string& error) {
    Rows rows;
    return RowsOfDib(dib, size, rows, error) && WriteRows(out, rows, format, options, error);
}
