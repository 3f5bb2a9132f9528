/*
 * Encodes 24-bit pixels as PNG, BMP, JPEG, TIFF or WebP onto an open stdio stream. WriteImage and
 * WritePackedDib check their different inputs and describe both as a Rows view, and WriteRows then
 * picks the encoder. The view borrows the pixels, so the source must stay alive until the call
 * returns. Most encoders walk the rows from the top through PixelFromTop, while BMP writes the
 * stored bytes as they lie. A transparent colour adds an alpha channel in PNG, TIFF and WebP; BMP
 * and JPEG take no notice of it. Failures return false with a text in error.
 */
#include "cli/ImageFile.h"

#include "cli/PngStrips.h"

#include <jpeglib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <csetjmp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Bottom-up 24-bit BGR rows.
struct Rows {
    int width = 0, height = 0;
    // Bytes from one row to the next, including the padding at its end.
    size_t stride = 0;
    const uint8_t* bottomUp = nullptr;
    // The top row lies last in memory: with height 3, y 0 starts at 2 * stride and y 2 at 0.
    // Neither coordinate is checked.
    const uint8_t* PixelFromTop(int x, int y) const {
        return bottomUp + size_t(height - 1 - y) * stride + size_t(x) * 3;
    }
};

bool RowsOf(const Bitmap& b, Rows& r, std::string& error) {
    if (b.width <= 0 || b.height <= 0 || b.bitsPerPixel != 24) {
        error = "bitmap has no pixels";
        return false;
    }
    // Dividing the size by the stride avoids the overflow that stride times height could have.
    if (b.bits.size() / b.Stride() < size_t(b.height)) {
        error = "bitmap is shorter than its size says";
        return false;
    }
    r = {b.width, b.height, b.Stride(), b.bits.data()};
    return true;
}

// Assembled byte by byte, so the result depends on neither the pointer's alignment nor the host's
// byte order.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Accepts a 40-byte info header, 24 bits a pixel and no compression, with the pixels right behind
// the header. The size test comes first so that the header reads stay inside the buffer.
bool RowsOfDib(const uint8_t* dib, size_t size, Rows& r, std::string& error) {
    if (!dib || size < 40 || Get32(dib) != 40 || Get16(dib + 14) != 24 || Get32(dib + 16) != 0) {
        error = "not a 24-bit packed bitmap";
        return false;
    }
    // Read as signed, because a DIB marks top-down rows by a negative height; those are refused
    // below along with empty bitmaps.
    const int32_t w = int32_t(Get32(dib + 4)), h = int32_t(Get32(dib + 8));
    if (w <= 0 || h <= 0) {
        error = "bitmap has no pixels";
        return false;
    }
    // DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3
    // gives 16.
    r = {w, h, (size_t(w) * 3 + 3) & ~size_t(3), dib + 40};
    if ((size - 40) / r.stride < size_t(h)) {
        error = "bitmap is shorter than its header says";
        return false;
    }
    return true;
}

// Hands the strip writer a callback that converts one row at a time, so no second copy of the
// whole image is made here. The callback refers to locals of this function and must not be kept
// beyond the call.
bool WritePng(std::FILE* out, const Rows& b, const ImageWriteOptions& o, std::string& error) {
    const Rgb* key = o.transparent;
    PngStripsImage image;
    image.width = b.width;
    image.height = b.height;
    image.alpha = key != nullptr;
    image.dpi = o.dpi;
    // BGR to RGB, and alpha 0 on the key colour: each pixel read once, as its
    // strip is encoded.
    image.row = [&](int y, uint8_t* d) {
        // Found from y alone, so the callback does not depend on the order in which rows are asked
        // for.
        const uint8_t* s = b.PixelFromTop(0, y);
        if (key) {
            for (int x = 0; x < b.width; ++x, s += 3, d += 4) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                // The match is exact: with a white key, a pixel of 255, 255, 254 stays opaque,
                // while a drawn pure white pixel becomes transparent.
                d[3] = s[0] == key->b && s[1] == key->g && s[2] == key->r ? 0 : 255;
            }
        } else {
            for (int x = 0; x < b.width; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
    };
    return WritePngStrips(out, image, 0, error);
}

bool WriteBmp(std::FILE* out, const Rows& b, const ImageWriteOptions& o, std::string& error) {
    const size_t pixels = b.stride * size_t(b.height);
    const uint64_t total = 14 + 40 + uint64_t(pixels);
    // The file size field has 32 bits. The pixel size is smaller than the total, so its cast
    // further down fits too.
    if (total > 0xFFFFFFFFu) {
        error = "image too large for a BMP file";
        return false;
    }
    // The remaining bytes start as zero, which already gives the reserved fields and the "no
    // compression" value.
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(2, uint32_t(total));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(b.width));
    // A positive height declares the rows bottom-up, which is how they are stored and written.
    put32(22, uint32_t(b.height));
    // This field and the next have 16 bits; the values fit the low byte and the high byte is
    // already 0.
    header[26] = 1;
    header[28] = 24;
    put32(34, uint32_t(pixels));
    if (o.dpi > 0) {
        // BMP counts pixels per metre: 96 dpi is 96 / 0.0254 = 3779.5, rounded to 3780.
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

// The rows top-down as BGR (or BGRA with the key colour at alpha 0), packed.
std::vector<uint8_t> TopDown(const Rows& b, const Rgb* key) {
    const size_t channels = key ? 4 : 3;
    std::vector<uint8_t> out(size_t(b.width) * channels * size_t(b.height));
    for (int y = 0; y < b.height; ++y) {
        uint8_t* d = out.data() + size_t(y) * size_t(b.width) * channels;
        const uint8_t* src = b.PixelFromTop(0, y);
        for (int x = 0; x < b.width; ++x, d += channels, src += 3) {
            d[0] = src[0];
            d[1] = src[1];
            d[2] = src[2];
            if (key) d[3] = src[0] == key->b && src[1] == key->g && src[2] == key->r ? 0 : 255;
        }
    }
    return out;
}

// The base must remain the first member, because JpegFail casts libjpeg's pointer to it back to
// the whole struct.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would end the process. It must not return to libjpeg,
// so it saves the text and jumps back into WriteJpeg.
void JpegFail(j_common_ptr c) {
    JpegErrors* e = reinterpret_cast<JpegErrors*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

bool WriteJpeg(std::FILE* out, const Rows& b, const ImageWriteOptions& o, std::string& error) {
    if (b.width > JPEG_MAX_DIMENSION || b.height > JPEG_MAX_DIMENSION) {
        error = "image too large for a JPEG file (at most 65500 pixels a side)";
        return false;
    }
    jpeg_compress_struct c;
    JpegErrors errors;
    // The error manager has to be in place before the compressor is created, since creation can
    // itself report an error.
    c.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegFail;
    errors.message[0] = 0;
    // libjpeg reports its errors by longjmp; nothing with a destructor is
    // created between here and the end of the writing.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&c);
        error = std::string("JPEG encoding failed: ") + errors.message;
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = JDIMENSION(b.width);
    c.image_height = JDIMENSION(b.height);
    c.input_components = 3;
    // A libjpeg-turbo extension that takes the BGR rows as they are, without swapping channels
    // first.
    c.in_color_space = JCS_EXT_BGR;
    // The defaults depend on the input colour space, so that is set before. Quality and density
    // come after, or they would be overwritten.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, o.quality, TRUE);
    if (o.dpi > 0) {
        c.write_JFIF_header = TRUE;
        c.density_unit = 1;  // dots per inch
        // The density field has 16 bits: 100000 dpi is stored as 65535, and 299.6 is rounded to
        // 300.
        c.X_density = c.Y_density = UINT16(std::min(65535.0, o.dpi + 0.5));
    }
    jpeg_start_compress(&c, TRUE);
    // libjpeg advances next_scanline as it takes rows, so the loop needs no counter of its own.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(b.PixelFromTop(0, int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

// A TIFF file made in memory (libtiff seeks back to write its directory,
// which a pipe cannot), then written out.
struct TiffBuffer {
    std::vector<uint8_t> bytes;
    // The position for the next write. A seek may put it beyond the end of bytes.
    toff_t at = 0;
};

tsize_t TiffRead(thandle_t, tdata_t, tsize_t) { return 0; }
// Writes at the current position, overwriting what is there and growing the buffer only for the
// part beyond its end. With 8 bytes held and the position at 4, a write of 4 changes the last four
// and adds none. A gap left by a seek is filled with zeros by resize.
tsize_t TiffWrite(thandle_t h, tdata_t data, tsize_t size) {
    TiffBuffer& t = *static_cast<TiffBuffer*>(h);
    if (size < 0) return -1;
    if (t.bytes.size() < t.at + size_t(size)) t.bytes.resize(t.at + size_t(size));
    std::memcpy(t.bytes.data() + t.at, data, size_t(size));
    t.at += toff_t(size);
    return size;
}
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    TiffBuffer& t = *static_cast<TiffBuffer*>(h);
    const toff_t base = whence == SEEK_CUR ? t.at : whence == SEEK_END ? toff_t(t.bytes.size()) : 0;
    t.at = base + offset;
    return t.at;
}
// The buffer belongs to WriteTiff, so closing has nothing to release.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return toff_t(static_cast<TiffBuffer*>(h)->bytes.size()); }
// Returning 0 tells libtiff that the data cannot be mapped into memory.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

bool WriteTiff(std::FILE* out, const Rows& b, const ImageWriteOptions& o, std::string& error) {
    TiffBuffer buffer;
    TIFF* tiff = TIFFClientOpen("image", "w", &buffer, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                TiffUnmap);
    if (!tiff) {
        error = "TIFF encoding failed";
        return false;
    }
    const uint16_t channels = o.transparent ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(b.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(b.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // Set before the predictor, a tag libtiff knows only once a codec that supports it is chosen.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // Passing 0 lets libtiff choose the rows per strip from the length of a row, so width, samples
    // and bits must already be set.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (o.transparent) {
        // Unassociated means the colours are not multiplied by alpha: a transparent pixel keeps
        // the key colour and gets alpha 0.
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (o.dpi > 0) {
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(o.dpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(o.dpi));
    }
    std::vector<uint8_t> row(size_t(b.width) * channels);
    bool ok = true;
    for (int y = 0; y < b.height && ok; ++y) {
        const uint8_t* src = b.PixelFromTop(0, y);
        for (int x = 0; x < b.width; ++x) {
            uint8_t* d = row.data() + size_t(x) * channels;
            d[0] = src[3 * x + 2];
            d[1] = src[3 * x + 1];
            d[2] = src[3 * x];
            if (o.transparent) {
                const Rgb& k = *o.transparent;
                d[3] = d[0] == k.r && d[1] == k.g && d[2] == k.b ? 0 : 255;
            }
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    }
    // The directory call stands first so that it runs even after a failed row, and "&& ok" keeps
    // the earlier failure.
    ok = TIFFWriteDirectory(tiff) == 1 && ok;
    // Closed before ok is tested, so the handle is released on both paths and the buffer is
    // complete before it is copied out.
    TIFFClose(tiff);
    if (!ok) {
        error = "TIFF encoding failed";
        return false;
    }
    if (std::fwrite(buffer.bytes.data(), 1, buffer.bytes.size(), out) != buffer.bytes.size()) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool WriteWebp(std::FILE* out, const Rows& b, const ImageWriteOptions& o, std::string& error) {
    if (b.width > WEBP_MAX_DIMENSION || b.height > WEBP_MAX_DIMENSION) {
        error = "image too large for a WebP file (at most 16383 pixels a side)";
        return false;
    }
    // The encoder wants the top row first, so the image is copied into a packed buffer whose
    // stride is exactly width times channels.
    const std::vector<uint8_t> pixels = TopDown(b, o.transparent);
    uint8_t* encoded = nullptr;
    const size_t size =
        o.transparent ? WebPEncodeBGRA(pixels.data(), b.width, b.height, b.width * 4, float(o.quality), &encoded)
                      : WebPEncodeBGR(pixels.data(), b.width, b.height, b.width * 3, float(o.quality), &encoded);
    // WebP reports failure as a size of 0. WebPFree accepts a null pointer, so it can be called
    // whether or not output was allocated.
    if (size == 0) {
        WebPFree(encoded);
        error = "WebP encoding failed";
        return false;
    }
    const bool written = std::fwrite(encoded, 1, size, out) == size;
    WebPFree(encoded);
    if (!written) error = std::strerror(errno);
    return written;
}

bool WriteRows(std::FILE* out, const Rows& rows, OutputFormat format, const ImageWriteOptions& options,
               std::string& error) {
    switch (format) {
    case OutputFormat::Png: return WritePng(out, rows, options, error);
    case OutputFormat::Bmp: return WriteBmp(out, rows, options, error);
    case OutputFormat::Jpeg: return WriteJpeg(out, rows, options, error);
    case OutputFormat::Tiff: return WriteTiff(out, rows, options, error);
    case OutputFormat::Webp: return WriteWebp(out, rows, options, error);
    // The vector formats end here, with an error and nothing written.
    default: error = "not an image format"; return false;
    }
}

}  // namespace

bool WriteImage(std::FILE* out, const Bitmap& image, OutputFormat format, const ImageWriteOptions& options,
                std::string& error) {
    Rows rows;
    // The check runs first, and a bitmap it refuses leaves the stream untouched.
    return RowsOf(image, rows, error) && WriteRows(out, rows, format, options, error);
}

// Does the same for a header and pixels in one block of memory; size counts both.
bool WritePackedDib(std::FILE* out, const uint8_t* dib, size_t size, OutputFormat format,
                    const ImageWriteOptions& options, std::string& error) {
    Rows rows;
    return RowsOfDib(dib, size, rows, error) && WriteRows(out, rows, format, options, error);
}
