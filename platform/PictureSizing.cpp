/*
 * Guards the size a picture is read at before its pixels are decoded: one check weighs the claimed
 * sides against the file's length, another thins rows and columns to a pixel limit, and the first
 * bytes tell the format.
 */
#include "platform/PictureSizing.h"

bool PictureSizeBelievable(uint64_t width, uint64_t height, uint64_t fileBytes) {
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    // Both sides are at most 2^20 here, so the product is at most 2^40 and cannot wrap.
    return width * height <= fileBytes * kMaxPixelsPerFileByte;
}

uint32_t PictureStep(uint64_t width, uint64_t height, uint64_t maxPixels) {
    // A non-empty picture keeps at least one pixel at any step, so a limit of 0 would never end
    // the loop.
    if (maxPixels == 0) maxPixels = 1;
    uint32_t step = 1;
    while (uint64_t(SteppedSide(width, step)) * SteppedSide(height, step) > maxPixels) ++step;
    return step;
}


PictureFormat PictureFormatOf(const uint8_t* m, size_t n) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool isPng = n >= 8;
    for (size_t k = 0; k < 8 && isPng; ++k) isPng = m[k] == png[k];
    if (isPng) return PictureFormat::Png;
    if (n >= 3 && m[0] == 0xFF && m[1] == 0xD8 && m[2] == 0xFF) return PictureFormat::Jpeg;
    if (n >= 4 && ((m[0] == 'I' && m[1] == 'I' && m[2] == 42 && m[3] == 0) ||
                   (m[0] == 'M' && m[1] == 'M' && m[2] == 0 && m[3] == 42)))
        return PictureFormat::Tiff;
    if (n >= 2 && m[0] == 'B' && m[1] == 'M') return PictureFormat::Bmp;
    return PictureFormat::None;
}
