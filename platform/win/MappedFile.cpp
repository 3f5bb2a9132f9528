/*
 * Maps a disk file read-only into memory for an object that owns the view. Open closes its file
 * and mapping handles before it returns, and the view lasts until the destructor unmaps it.
 */
#include "platform/MappedFile.h"

#include <windows.h>

std::unique_ptr<MappedFile> MappedFile::Open(const std::filesystem::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::unique_ptr<MappedFile> m(new MappedFile());
    // CreateFileMappingW fails on a file of zero length, so an empty file skips the mapping and
    // still gives an object, one whose fields keep their initial values.
    if (size.QuadPart > 0) {
        HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        void* p = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (mapping) CloseHandle(mapping);  // the view keeps the mapping
        if (!p) {
            CloseHandle(file);
            return nullptr;
        }
        m->data_ = static_cast<const char*>(p);
        m->size_ = int64_t(size.QuadPart);
        m->mapping_ = p;
    }
    CloseHandle(file);
    return m;
}

MappedFile::~MappedFile() {
    if (mapping_) UnmapViewOfFile(mapping_);
}

// A view's pages leave the working set when the system needs them: nothing
// to ask for.
void MappedFile::Release(int64_t, int64_t) const {}
