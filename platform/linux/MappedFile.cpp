/*
 * Maps a regular file read-only into memory for the life of the object, and lets a reader hand
 * back the pages of ranges it is done with.
 */
#include "platform/MappedFile.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<MappedFile> m(new MappedFile());
    // mmap refuses a length of 0, so an empty file opens successfully without a mapping.
    if (st.st_size > 0) {
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        m->data_ = static_cast<const char*>(p);
        m->size_ = int64_t(st.st_size);
        m->mapping_ = p;
    }
    ::close(fd);  // the mapping keeps the file
    return m;
}

MappedFile::~MappedFile() {
    if (mapping_) ::munmap(mapping_, size_t(size_));
}

void MappedFile::Release(int64_t from, int64_t to) const {
    if (!mapping_) return;
    const int64_t page = int64_t(::sysconf(_SC_PAGESIZE));
    from = std::max<int64_t>(from, 0);
    to = std::min(to, size_);
    // Rounds inward to whole pages, sparing neighbouring bytes: with 4096-byte pages, 100 to 10000
    // releases 4096 to 8192. Released pages stay readable and are fetched from the file again.
    const int64_t first = (from + page - 1) / page * page, last = to / page * page;
    if (last > first) ::madvise(static_cast<char*>(mapping_) + first, size_t(last - first), MADV_DONTNEED);
}
