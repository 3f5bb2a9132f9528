// In the browser the file system is memory already: the file's bytes are
// read once into a buffer of their own.
#include "platform/MappedFile.h"

#include <fstream>
#include <system_error>

std::unique_ptr<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return nullptr;
    in.seekg(0);
    std::unique_ptr<MappedFile> m(new MappedFile());
    if (size > 0) {
        char* bytes = new (std::nothrow) char[size_t(size)];
        if (!bytes) return nullptr;
        if (!in.read(bytes, size)) {
            delete[] bytes;
            return nullptr;
        }
        m->data_ = bytes;
        m->size_ = int64_t(size);
        m->mapping_ = bytes;
    }
    return m;
}

MappedFile::~MappedFile() { delete[] static_cast<char*>(mapping_); }

// The buffer is the file: nothing to let go of.
void MappedFile::Release(int64_t, int64_t) const {}
