// Opens a file for reading only when it is a regular file: a folder, a
// device or a pipe is refused without being read from or waited on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class RegularFileOpen : uint8_t { Opened, Missing, NotRegular };

// On Opened, `file` is open for reading at its start (the caller closes it)
// and `bytes` holds its size.
RegularFileOpen OpenRegularFile(const std::wstring& path, std::FILE*& file, uint64_t& bytes);
