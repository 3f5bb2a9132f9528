// Writing a rendered image (bottom-up 24-bit BGR rows) as an image file.
#pragma once

#include "cli/ColorSpec.h"
#include "cli/OutputFormat.h"
#include "render/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct ImageWriteOptions {
    // The pixels of exactly this colour get alpha 0 and all others 255
    // (formats with alpha); null: no alpha.
    const Rgb* transparent = nullptr;
    double dpi = 0;    // the resolution written into the file; 0: none
    int quality = 90;  // lossy formats, 1 to 100
};

// Writes the image in an image format (not SVG or PDF) to an open stream.
// False with a reason in `error` on failure.
bool WriteImage(std::FILE* out, const Bitmap& image, OutputFormat format, const ImageWriteOptions& options,
                std::string& error);
// The same from a packed DIB (40-byte header, bottom-up 24-bit BGR rows
// padded to 4 bytes).
bool WritePackedDib(std::FILE* out, const uint8_t* dib, size_t size, OutputFormat format,
                    const ImageWriteOptions& options, std::string& error);
