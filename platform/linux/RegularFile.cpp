#include "platform/RegularFile.h"

#include "platform/PathText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileOpen OpenRegularFile(const std::wstring& path, std::FILE*& file, uint64_t& bytes) {
    file = nullptr;
    bytes = 0;
    const std::string native = NativePath(path).string();
    if (native.empty()) return RegularFileOpen::Missing;
    // Not blocking on the open: a pipe or a device is refused after it, never waited on.
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return RegularFileOpen::Missing;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return RegularFileOpen::NotRegular;
    }
    file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return RegularFileOpen::Missing;
    }
    bytes = uint64_t(st.st_size);
    return RegularFileOpen::Opened;
}
