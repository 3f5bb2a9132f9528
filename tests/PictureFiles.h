// Small picture files for the raster image tests, written with the same
// libraries the reader uses (BMP by hand).
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace picturetest {

// A picture of four blocks: top left red, top right green, bottom left
// blue, bottom right black; rows top down, RGBA.
struct Pixels {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The widening to size_t comes before the product, which could overflow 32 bits. There is no
    // range check: x and y must lie inside the picture.
    const uint8_t* At(uint32_t x, uint32_t y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

inline Pixels Quadrants(uint32_t width, uint32_t height) {
    Pixels p;
    p.width = width;
    p.height = height;
    p.rgba.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* o = p.rgba.data() + (size_t(y) * width + x) * 4;
            // With odd sizes the extra column or row goes to the right or bottom: width 5 gives
            // columns 0 and 1 to the left, 2 to 4 to the right. A 1 x 1 picture is therefore
            // black.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            o[0] = !right && !bottom ? 255 : 0;
            o[1] = right && !bottom ? 255 : 0;
            o[2] = !right && bottom ? 255 : 0;
            o[3] = 255;
        }
    return p;
}

inline bool WritePng(const std::string& path, const Pixels& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = p.width;
    image.height = p.height;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, p.rgba.data(), 0, nullptr) != 0;
}

inline bool WriteJpeg(const std::string& path, const Pixels& p) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler has to be in place before the compressor is created, as creation can
    // already report errors. The standard handler ends the process on a fatal error, so false is
    // returned only when the file does not open.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = p.width;
    c.image_height = p.height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so they are set after it, and the quality
    // after them.
    jpeg_set_defaults(&c);
    // Even at 100 JPEG is lossy, so tests should compare colours with a tolerance, above all near
    // the block edges.
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(p.width) * 3);
    while (c.next_scanline < c.image_height) {
        for (uint32_t x = 0; x < p.width; ++x)
            for (int k = 0; k < 3; ++k) row[x * 3 + k] = p.At(x, c.next_scanline)[k];
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

// RGB, 8 bits a sample; or (bitonal) one bit, 0 white, of the pixels' red.
inline bool WriteTiff(const std::string& path, const Pixels& p, bool bitonal = false) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bitonal ? 1 : 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, bitonal ? 1 : 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, bitonal ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Group 4 fax coding takes one-bit samples only, hence the other method for RGB.
    TIFFSetField(t, TIFFTAG_COMPRESSION, bitonal ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
    // Short strips make a picture of more than four rows span several: 10 rows give 3 strips.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
    std::vector<uint8_t> row(size_t(p.width) * 3);
    for (uint32_t y = 0; y < p.height; ++y) {
        // The bitonal branch only sets bits, so marks of the row before would remain without this.
        std::fill(row.begin(), row.end(), 0);
        for (uint32_t x = 0; x < p.width; ++x) {
            if (bitonal) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Only the red
                // block passes the test, so it turns black and the other three white.
                if (p.At(x, y)[0] > 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
            } else {
                for (int k = 0; k < 3; ++k) row[x * 3 + k] = p.At(x, y)[k];
            }
        }
        if (TIFFWriteScanline(t, row.data(), y, 0) < 0) {
            TIFFClose(t);
            return false;
        }
    }
    TIFFClose(t);
    return true;
}

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
inline void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// 24 bits a pixel, rows bottom up.
inline std::string BmpBytes(const Pixels& p) {
    // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and become 12.
    const uint32_t stride = (p.width * 3 + 3) / 4 * 4;
    std::string s = "BM";
    Put32(s, 54 + stride * p.height);
    Put32(s, 0);
    // The pixels start after the 14-byte file header and the 40-byte information header.
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, p.width);
    // A positive height tells the reader that the rows run bottom up, matching the loop below.
    Put32(s, p.height);
    Put16(s, 1);
    Put16(s, 24);
    for (int k = 0; k < 6; ++k) Put32(s, 0);
    // Testing before the decrement lets the unsigned y reach 0 and stop without wrapping.
    for (uint32_t y = p.height; y-- > 0;) {
        for (uint32_t x = 0; x < p.width; ++x)
            for (int k = 2; k >= 0; --k) s += char(p.At(x, y)[k]);
        for (uint32_t k = p.width * 3; k < stride; ++k) s += '\0';
    }
    return s;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed first, even after a short write, and a failed close counts as failure
    // because buffered bytes may be written only then.
    return std::fclose(f) == 0 && ok;
}

inline bool WriteBmp(const std::string& path, const Pixels& p) { return WriteBytes(path, BmpBytes(p)); }

// A file that does not open gives an empty string, and a read error gives the bytes read up to it.
inline std::string ReadBytes(const std::string& path) {
    std::string s;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

}  // namespace picturetest
