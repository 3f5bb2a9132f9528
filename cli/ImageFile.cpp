#include "cli/ImageFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct DibView {
    int width = 0, height = 0;
    size_t stride = 0;
    const uint8_t* rows = nullptr;  // bottom-up
};

bool Inspect(const uint8_t* dib, size_t size, DibView& v, std::string& error) {
    if (!dib || size < 40 || Get32(dib) != 40 || Get16(dib + 14) != 24 || Get32(dib + 16) != 0) {
        error = "not a 24-bit packed bitmap";
        return false;
    }
    const int32_t w = int32_t(Get32(dib + 4)), h = int32_t(Get32(dib + 8));
    if (w <= 0 || h <= 0) {
        error = "bitmap has no pixels";
        return false;
    }
    v.width = w;
    v.height = h;
    v.stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if ((size - 40) / v.stride < size_t(h)) {
        error = "bitmap is shorter than its header says";
        return false;
    }
    v.rows = dib + 40;
    return true;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WritePng(const std::string& path, const uint8_t* dib, size_t size, std::string& error) {
    DibView v;
    if (!Inspect(dib, size, v, error)) return false;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows(size_t(v.height));
    for (int y = 0; y < v.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(v.rows + size_t(v.height - 1 - y) * v.stride);
    // libpng reports its errors by longjmp; nothing with a destructor is
    // created between here and the end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "PNG encoding failed";
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(v.width), png_uint_32(v.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Line drawings on a plain background: fast settings compress them well.
    png_set_compression_level(png, 3);
    png_set_filter(png, 0, PNG_FILTER_NONE | PNG_FILTER_UP);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteBmp(const std::string& path, const uint8_t* dib, size_t size, std::string& error) {
    DibView v;
    if (!Inspect(dib, size, v, error)) return false;
    const size_t pixels = v.stride * size_t(v.height);
    const uint64_t total = 14 + 40 + uint64_t(pixels);
    if (total > 0xFFFFFFFFu) {
        error = "image too large for a BMP file";
        return false;
    }
    uint8_t header[14] = {'B', 'M'};
    for (int i = 0; i < 4; ++i) header[2 + i] = uint8_t(total >> (8 * i));
    header[10] = 54;  // pixel data offset
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    if (std::fwrite(header, 1, 14, file.get()) != 14 || std::fwrite(dib, 1, 40, file.get()) != 40 ||
        std::fwrite(v.rows, 1, pixels, file.get()) != pixels || std::fflush(file.get()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}
