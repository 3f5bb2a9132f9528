// Writing a rendered image (bottom-up 24-bit BGR rows) as a PNG or BMP file.
#pragma once

#include "cli/ColorSpec.h"
#include "render/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class ImageFormat { Png, Bmp };

// Writes to an open stream (a file or standard output). With `transparent`
// (PNG only), the pixels of exactly that colour get alpha 0 and all others 255.
// False with a reason in `error` on failure.
bool WriteImage(std::FILE* out, const Bitmap& image, ImageFormat format, const Rgb* transparent,
                std::string& error);
// The same into a file at `path`, created or replaced.
bool WriteImageFile(const std::string& path, const Bitmap& image, ImageFormat format, const Rgb* transparent,
                    std::string& error);

// A packed DIB (40-byte header, bottom-up 24-bit BGR rows padded to 4 bytes)
// into a file.
bool WritePng(const std::string& path, const uint8_t* dib, size_t size, std::string& error);
bool WriteBmp(const std::string& path, const uint8_t* dib, size_t size, std::string& error);
