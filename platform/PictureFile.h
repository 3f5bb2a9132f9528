// Raster pictures read from files: PNG, JPEG, TIFF and BMP. On Linux through
// libpng, libjpeg (libjpeg-turbo) and libtiff, BMP through the reader of
// platform/BmpPicture.h; on Windows through the Windows Imaging Component.
//
// Only a regular file is opened (never a folder, a device or a pipe). A
// picture of more than `maxPixels` pixels is read reduced, never whole: a
// JPEG through its decoder's scaling (1/2, 1/4, 1/8), every picture row by
// row with the rows and columns between those kept left out. A picture
// whose declared size its file cannot hold (PictureSizeBelievable), or whose
// rows would take more of the work budget than is left, is not read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    // As held: rows top down, four bytes a pixel (red, green, blue, alpha;
    // not multiplied by the alpha).
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // As the file declares it.
    uint32_t sourceWidth = 0, sourceHeight = 0;
    // One bit a pixel (black and white), as scanned drawings are stored.
    bool bitonal = false;
};

enum class PictureRead : uint8_t {
    Read,
    NotFound,    // no file there, or it cannot be opened
    NotRegular,  // a folder, a device, a pipe
    NotPicture,  // none of the formats read (or a form of one that is not read)
    Damaged,     // cut short or broken inside
    TooLarge,    // its declared size is more than its file can hold, or past any bound
    OverBudget,  // its rows would pass the work budget left
};

struct PictureLimits {
    uint64_t maxPixels = 100000000;
    // Pixels of the file's rows the read may go through; what the read
    // takes is subtracted.
    uint64_t work = 0;
};

// A short text of what went wrong, for the notes ("cut short or damaged", ...).
const char* PictureReadText(PictureRead result);

PictureRead ReadPictureFile(const std::wstring& path, PictureLimits& limits, Picture& out);
