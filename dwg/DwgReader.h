// Entry of the DWG reader: reads a DWG file into the process-wide drawing.
#pragma once

#include <cstddef>
#include <string>

// Fills Drawing() (already reset by the caller) from the file. On failure
// returns false and may leave its own message (a refused release) in
// `message` (capacity `capacity` bytes, always zero-terminated).
bool ReadDwgFile(const std::wstring& path, char* message, size_t capacity);
