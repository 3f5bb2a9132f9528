#include "platform/PictureFile.h"

#include "platform/BmpPicture.h"
#include "platform/PathText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

// The browser's module holds no picture decoders: BMP files are read by the
// library's own reader, the other formats are not read. (Its file system
// holds only the drawing given to it, so a picture is seldom there at all.)
PictureRead ReadPictureFile(const std::wstring& path, PictureLimits& limits, Picture& out) {
    out = Picture{};
    const std::string native = NativePath(path).string();
    if (native.empty()) return PictureRead::NotFound;
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return PictureRead::NotFound;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return PictureRead::NotRegular;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return PictureRead::NotFound;
    }
    unsigned char magic[2] = {0, 0};
    const size_t got = std::fread(magic, 1, 2, f);
    std::rewind(f);
    PictureRead result = PictureRead::NotPicture;
    if (got == 2 && magic[0] == 'B' && magic[1] == 'M') result = ReadBmpPicture(f, uint64_t(st.st_size), limits, out);
    std::fclose(f);
    if (result != PictureRead::Read) out = Picture{};
    return result;
}
