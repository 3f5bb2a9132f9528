// A regular file's bytes, mapped read-only into memory for as long as the
// object lives: the readers take a file's bytes where they lie, without
// copying them into buffers of their own. Several threads may read the
// bytes at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

class MappedFile {
public:
    // nullptr when the path names no regular file or it cannot be mapped.
    // An empty file maps to no bytes.
    static std::unique_ptr<MappedFile> Open(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* Data() const { return data_; }
    int64_t Size() const { return size_; }

    // Lets the system take back the memory of bytes [from, to) read for now
    // (the whole pages inside); they stay readable and are read again from
    // the file when touched. Safe beside readers of other bytes.
    void Release(int64_t from, int64_t to) const;

private:
    MappedFile() = default;
    const char* data_ = "";
    int64_t size_ = 0;
    void* mapping_ = nullptr;  // the system's handle of the mapping, when it has one
};
