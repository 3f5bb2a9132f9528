// The sizes a picture is read at, shared by the decoders of both platforms.
#pragma once

#include <cstddef>
#include <cstdint>

// Pixels a byte of a picture file can make at the most: a bilevel TIFF's
// fax coding or a PNG of one bit a pixel squeeze a blank page far, but no
// file of these formats a scanner or program writes comes near this.
constexpr uint64_t kMaxPixelsPerFileByte = 1u << 16;
// The longest side read.
constexpr uint64_t kMaxPictureSide = 1u << 20;

// Whether a file of `fileBytes` bytes may hold a picture of that size.
bool PictureSizeBelievable(uint64_t width, uint64_t height, uint64_t fileBytes);

// The smallest step (1, 2, 3, ...) such that keeping every step-th row and
// column leaves at most maxPixels pixels.
uint32_t PictureStep(uint64_t width, uint64_t height, uint64_t maxPixels);

// The size a side of n pixels keeps at a step.
inline uint32_t SteppedSide(uint64_t n, uint32_t step) { return uint32_t((n + step - 1) / step); }

// The format a file's first bytes (at least 8 of them, when it has them) name.
enum class PictureFormat : uint8_t { None, Png, Jpeg, Tiff, Bmp };
PictureFormat PictureFormatOf(const uint8_t* bytes, size_t n);
