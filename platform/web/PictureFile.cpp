#include "platform/PictureFile.h"

#include "platform/BmpPicture.h"
#include "platform/PictureSizing.h"
#include "platform/RegularFile.h"

#include <cstdio>

// The browser's module holds no picture decoders: BMP files are read by the
// library's own reader, the other formats are not read. (Its file system
// holds only the drawing given to it, so a picture is seldom there at all.)
PictureRead ReadPictureFile(const std::wstring& path, PictureLimits& limits, Picture& out) {
    out = Picture{};
    std::FILE* f = nullptr;
    uint64_t bytes = 0;
    switch (OpenRegularFile(path, f, bytes)) {
    case RegularFileOpen::Missing: return PictureRead::NotFound;
    case RegularFileOpen::NotRegular: return PictureRead::NotRegular;
    case RegularFileOpen::Opened: break;
    }
    uint8_t magic[8] = {0};
    const size_t got = std::fread(magic, 1, sizeof magic, f);
    std::rewind(f);
    PictureRead result = PictureRead::NotPicture;
    if (PictureFormatOf(magic, got) == PictureFormat::Bmp) result = ReadBmpPicture(f, bytes, limits, out);
    std::fclose(f);
    if (result != PictureRead::Read) out = Picture{};
    return result;
}
