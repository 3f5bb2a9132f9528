#include "platform/PictureSizing.h"

bool PictureSizeBelievable(uint64_t width, uint64_t height, uint64_t fileBytes) {
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    return width * height <= fileBytes * kMaxPixelsPerFileByte;
}

uint32_t PictureStep(uint64_t width, uint64_t height, uint64_t maxPixels) {
    if (maxPixels == 0) maxPixels = 1;
    uint32_t step = 1;
    while (uint64_t(SteppedSide(width, step)) * SteppedSide(height, step) > maxPixels) ++step;
    return step;
}

