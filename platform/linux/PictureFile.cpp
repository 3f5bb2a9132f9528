/*
 * Turns a PNG, JPEG, TIFF or BMP file into a picture of RGBA bytes, made smaller where it exceeds
 * the pixel limit. ReadPictureFile opens the file, picks the decoder by the leading bytes and
 * empties the picture again unless the read succeeds. The PNG, JPEG and TIFF readers share a Job:
 * each takes the size from the header, works out a step, passes Begin, which charges the work
 * budget and sizes the picture, and then keeps one pixel in `step` each way. Errors inside libpng
 * and libjpeg come back by longjmp to the setjmp of the running reader, which frees the decoder
 * and returns the failure held in the Job; libtiff reports by return values.
 */
#include "platform/PictureFile.h"

#include "platform/BmpPicture.h"
#include "platform/RegularFile.h"
#include "platform/PictureSizing.h"

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Sizes a buffer; false when there is no memory for it.
template <class T>
bool Allocate(std::vector<T>& v, size_t n, T fill) {
    try {
        v.assign(n, fill);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Keeps every step-th column of a row of RGBA pixels.
void KeepColumns(const uint8_t* row, uint32_t step, uint32_t columns, uint8_t* out) {
    // With step 3 and 4 columns, pixels 0, 3, 6 and 9 (bytes 0, 12, 24 and 36) go to bytes 0, 4, 8
    // and 12. The row must reach to pixel (columns - 1) * step.
    for (uint32_t x = 0; x < columns; ++x) std::memcpy(out + size_t(x) * 4, row + size_t(x) * step * 4, 4);
}

// What the decoders of one read share: the picture being filled and the
// limits; reached through a pointer that does not change after setjmp.
struct Job {
    // The caller's own object: what Begin takes from `work` stays taken after the read.
    PictureLimits* limits;
    Picture* out;
    uint64_t fileBytes;
    // What a jump reports. Library errors jump without setting it and so count as Damaged; a
    // refusal for another reason sets it before jumping.
    PictureRead failure = PictureRead::Damaged;
    // The row buffers live here and not in the readers, because a longjmp must not skip the
    // destructor of a local vector. They are freed with the Job.
    std::vector<uint8_t> row;
    std::vector<uint8_t*> rows;
    // Set by ReadPng or ReadJpeg, and valid only until that function returns.
    std::jmp_buf jump;
};

// Takes the rows of a picture of that size from the budget and sizes the
// picture held (heldWidth x heldHeight); false (with the failure) when it
// may not be read.
bool Begin(Job& job, uint64_t width, uint64_t height, uint32_t heldWidth, uint32_t heldHeight) {
    if (!PictureSizeBelievable(width, height, job.fileBytes)) {
        job.failure = PictureRead::TooLarge;
        return false;
    }
    // The budget counts source pixels, as the decoder has to work through them even when few are
    // kept: 4000 x 3000 costs 12,000,000 however small the held picture. Both sides come from
    // 32-bit values, so the product fits 64 bits.
    if (width * height > job.limits->work) {
        job.failure = PictureRead::OverBudget;
        return false;
    }
    // Charged before any pixel is decoded, so a picture that later proves damaged has still used
    // its share.
    job.limits->work -= width * height;
    Picture& p = *job.out;
    p.sourceWidth = uint32_t(width);
    p.sourceHeight = uint32_t(height);
    p.width = heldWidth;
    p.height = heldHeight;
    // Filled with 255, which makes each pixel opaque; the JPEG reader relies on this, as it writes
    // no alpha.
    if (!Allocate(p.rgba, size_t(p.width) * p.height * 4, uint8_t(255))) {
        job.failure = PictureRead::TooLarge;
        return false;
    }
    return true;
}

// PNG ----------------------------------------------------------------------

void PngError(png_structp png, png_const_charp) {
    // libpng requires that an error handler does not return, hence the jump. The error pointer is
    // the Job given to png_create_read_struct.
    Job* job = static_cast<Job*>(png_get_error_ptr(png));
    std::longjmp(job->jump, 1);
}
void PngWarning(png_structp, png_const_charp) {}

PictureRead ReadPng(std::FILE* f, Job* job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
    if (!png) return PictureRead::Damaged;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PictureRead::Damaged;
    }
    // Errors from here on land in this branch. `png` and `info` are set before it and not changed
    // until the final destroy, so their values still hold after a jump.
    if (setjmp(job->jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return job->failure;
    }
    png_set_user_limits(png, uint32_t(kMaxPictureSide), uint32_t(kMaxPictureSide));
    png_init_io(png, f);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Read before png_read_update_info, which changes the info to describe the converted rows; the
    // test for `bitonal` needs the depth and colour type of the file.
    const int depth = png_get_bit_depth(png, info), colour = png_get_color_type(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const uint32_t step = PictureStep(width, height, job->limits->maxPixels);
    // The passes of an interlaced picture fill its rows only at the end:
    // it is read whole, so only when it needs no reduction.
    if (interlaced && step > 1) {
        job->failure = PictureRead::TooLarge;
        std::longjmp(job->jump, 1);
    }
    if (!Begin(*job, width, height, SteppedSide(width, step), SteppedSide(height, step))) std::longjmp(job->jump, 1);
    job->out->bitonal = depth == 1 && (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_PALETTE);
    // Together these bring each kind of PNG to 8-bit R, G, B, A: palettes, low depths and
    // transparency are expanded, 16 bits cut to 8, grey is tripled, and an alpha of 255 is added
    // where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffers below hold four bytes a pixel; a longer row would make libpng write past them.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        job->failure = PictureRead::NotPicture;
        std::longjmp(job->jump, 1);
    }
    Picture& p = *job->out;
    if (interlaced) {
        if (!Allocate(job->rows, height, static_cast<uint8_t*>(nullptr))) {
            job->failure = PictureRead::TooLarge;
            std::longjmp(job->jump, 1);
        }
        // The step is 1 here, so libpng can write straight into the held picture. Each pass needs
        // the pixels of the earlier ones still in place.
        for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = p.rgba.data() + size_t(y) * width * 4;
        for (int pass = 0; pass < passes; ++pass) png_read_rows(png, job->rows.data(), nullptr, height);
    } else {
        if (!Allocate(job->row, size_t(width) * 4, uint8_t(0))) {
            job->failure = PictureRead::TooLarge;
            std::longjmp(job->jump, 1);
        }
        // Rows come out of the stream in order, so skipped ones are decoded too. With step 4 and
        // height 10, rows 0, 4 and 8 become held rows 0, 1 and 2.
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, job->row.data(), nullptr);
            if (y % step == 0) KeepColumns(job->row.data(), step, p.width, p.rgba.data() + size_t(y / step) * p.width * 4);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return PictureRead::Read;
}

// JPEG ---------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to it, which the handlers cast to
    // JpegError.
    jpeg_error_mgr mgr;
    Job* job;
    bool cut = false;  // the data ended before the picture
};

// Replaces libjpeg's default handler, which ends the process. It must not return either.
void JpegExit(j_common_ptr cinfo) {
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(e->job->jump, 1);
}
// At an early end of data libjpeg merely warns and fills in the rest, so the warning is noted here
// for ReadJpeg to fail on. Other messages are dropped.
void JpegMessage(j_common_ptr cinfo, int level) {
    JpegError* e = reinterpret_cast<JpegError*>(cinfo->err);
    if (level < 0 && e->mgr.msg_code == JWRN_JPEG_EOF) e->cut = true;
}

PictureRead ReadJpeg(std::FILE* f, Job* job) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.mgr.emit_message = JpegMessage;
    err.job = job;
    jpeg_create_decompress(&cinfo);
    if (setjmp(job->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return job->failure;
    }
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    const uint64_t width = cinfo.image_width, height = cinfo.image_height;
    // The decoder's own scaling first, then steps of what it gives.
    unsigned denominator = 1;
    // For 4000 x 3000 and a limit of 1,000,000 pixels, halves give 3,000,000 and quarters 750,000,
    // so it stops at 4. What is still too large at an eighth is left to the step.
    while (denominator < 8 && uint64_t(SteppedSide(width, denominator)) * SteppedSide(height, denominator) >
                                  job->limits->maxPixels)
        denominator *= 2;
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so four-component pictures are converted
    // in the loop below.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.num_components == 1)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else
        cinfo.out_color_space = JCS_RGB;
    // Gives the scaled size without starting to decode, so Begin can still refuse the picture
    // first.
    jpeg_calc_output_dimensions(&cinfo);
    const uint32_t step = PictureStep(cinfo.output_width, cinfo.output_height, job->limits->maxPixels);
    // The budget is charged for the full size, while the held size follows from the scaled one. A
    // cut header leaves the failure at Damaged.
    if (err.cut ||
        !Begin(*job, width, height, SteppedSide(cinfo.output_width, step), SteppedSide(cinfo.output_height, step)))
        std::longjmp(job->jump, 1);
    Picture& p = *job->out;
    jpeg_start_decompress(&cinfo);
    const unsigned components = unsigned(cinfo.output_components);
    if (!Allocate(job->row, size_t(cinfo.output_width) * components, uint8_t(0))) {
        job->failure = PictureRead::TooLarge;
        std::longjmp(job->jump, 1);
    }
    JSAMPROW line = job->row.data();
    for (uint32_t y = 0; cinfo.output_scanline < cinfo.output_height; ++y) {
        if (jpeg_read_scanlines(&cinfo, &line, 1) != 1 || err.cut) break;
        if (y % step != 0) continue;
        uint8_t* o = p.rgba.data() + size_t(y / step) * p.width * 4;
        for (uint32_t x = 0; x < p.width; ++x, o += 4) {
            // For x = 3, step 2 and four components the sample starts at byte 24.
            const uint8_t* s = line + size_t(x) * step * components;
            if (components == 1) {
                o[0] = o[1] = o[2] = s[0];
            } else if (components == 3) {
                o[0] = s[0], o[1] = s[1], o[2] = s[2];
            } else {
                // Adobe's CMYK is stored inverted: each value is 255 less the ink.
                o[0] = uint8_t(s[0] * s[3] / 255), o[1] = uint8_t(s[1] * s[3] / 255), o[2] = uint8_t(s[2] * s[3] / 255);
            }
        }
    }
    // Checked before jpeg_finish_decompress, which raises an error itself when scanlines are left
    // unread.
    if (err.cut || cinfo.output_scanline < cinfo.output_height) {
        job->failure = PictureRead::Damaged;
        std::longjmp(job->jump, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return PictureRead::Read;
}

// TIFF ---------------------------------------------------------------------

int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// No setjmp is involved here, so failures are returned directly and a local vector is fine.
PictureRead ReadTiff(int fd, Job* job) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return PictureRead::Damaged;
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
    // libtiff closes the descriptor it is given: it gets its own.
    const int own = dup(fd);
    // The "m" turns off memory mapping: touching a mapped page of a file that has since been
    // shortened would raise SIGBUS, where a plain read just fails.
    TIFF* tiff = own >= 0 ? TIFFFdOpenExt(own, "picture", "rm", options) : nullptr;
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        // A failed open leaves the descriptor with the caller; after a successful one TIFFClose
        // closes it.
        if (own >= 0) close(own);
        return PictureRead::Damaged;
    }
    PictureRead result = PictureRead::Read;
    char message[1024];
    TIFFRGBAImage image;
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // The defaulted form yields 1 for an absent tag, so a file with neither tag counts as bitonal.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const uint32_t step = PictureStep(width, height, job->limits->maxPixels);
    if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message)) {
        TIFFClose(tiff);
        return PictureRead::NotPicture;
    }
    if (!Begin(*job, width, height, SteppedSide(width, step), SteppedSide(height, step))) {
        TIFFRGBAImageEnd(&image);
        TIFFClose(tiff);
        return job->failure;
    }
    Picture& p = *job->out;
    p.bitonal = bits == 1 && samples == 1;
    // libtiff would otherwise deliver the bottom row first.
    image.req_orientation = ORIENTATION_TOPLEFT;
    // Bands of rows, each a whole number of steps, within about 16 MB.
    const uint64_t bandRows = std::max<uint64_t>(step, (uint64_t(4) << 20) / width / step * step);
    std::vector<uint32_t> band;
    // For width 5000 and step 3 a band has 4194304 / 5000 = 838 rows, cut to 837. As bands are
    // whole steps, `y` is a multiple of the step and the kept rows sit at r = 0, 3, 6 and so on.
    for (uint64_t y = 0; y < height && result == PictureRead::Read; y += bandRows) {
        const uint32_t rows = uint32_t(std::min<uint64_t>(bandRows, height - y));
        if (!Allocate(band, size_t(width) * rows, 0u)) {
            result = PictureRead::TooLarge;
            break;
        }
        image.row_offset = int(y);
        image.col_offset = 0;
        // A failure leaves the loop by break, not return, so that the image and then the file are
        // released below.
        if (!TIFFRGBAImageGet(&image, band.data(), width, rows)) {
            result = PictureRead::Damaged;
            break;
        }
        for (uint32_t r = 0; r < rows; r += step) {
            // In the second band of that example, y = 837 and r = 6 give held row 843 / 3 = 281.
            const uint64_t kept = (y + r) / step;
            if (kept >= p.height) break;
            uint8_t* o = p.rgba.data() + size_t(kept) * p.width * 4;
            const uint32_t* s = band.data() + size_t(r) * width;
            for (uint32_t x = 0; x < p.width; ++x, o += 4) {
                const uint32_t v = s[size_t(x) * step];
                o[0] = uint8_t(TIFFGetR(v)), o[1] = uint8_t(TIFFGetG(v)), o[2] = uint8_t(TIFFGetB(v)),
                o[3] = uint8_t(TIFFGetA(v));
            }
        }
    }
    TIFFRGBAImageEnd(&image);
    TIFFClose(tiff);
    return result;
}

}  // namespace

PictureRead ReadPictureFile(const std::wstring& path, PictureLimits& limits, Picture& out) {
    out = Picture{};
    std::FILE* raw = nullptr;
    uint64_t bytes = 0;
    switch (OpenRegularFile(path, raw, bytes)) {
    case RegularFileOpen::Missing: return PictureRead::NotFound;
    case RegularFileOpen::NotRegular: return PictureRead::NotRegular;
    case RegularFileOpen::Opened: break;
    }
    // Closes the file on each return from here on. The jumps end inside the readers, so they do
    // not bypass it.
    File file(raw);
    uint8_t magic[8] = {0};
    const size_t got = std::fread(magic, 1, sizeof magic, raw);
    // The decoders expect to meet the signature themselves.
    std::rewind(raw);
    auto job = std::make_unique<Job>();
    job->limits = &limits;
    job->out = &out;
    job->fileBytes = bytes;
    PictureRead result = PictureRead::NotPicture;
    switch (PictureFormatOf(magic, got)) {
    case PictureFormat::Png: result = ReadPng(raw, job.get()); break;
    case PictureFormat::Jpeg: result = ReadJpeg(raw, job.get()); break;
    case PictureFormat::Tiff: result = ReadTiff(fileno(raw), job.get()); break;
    case PictureFormat::Bmp: result = ReadBmpPicture(raw, bytes, limits, out); break;
    case PictureFormat::None: break;
    }
    // Begin may have set the sizes and some rows may be filled, so a failed read must not leave
    // them to the caller.
    if (result != PictureRead::Read) out = Picture{};
    return result;
}
