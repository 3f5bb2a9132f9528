// Entry of the DWG reader: reads a DWG file into the drawing it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class DrawingDatabase;

// Fills `drawing` (already reset by the caller) from the file. On failure
// returns false and may leave its own message (a refused release) in
// `message` (capacity `capacity` bytes, always zero-terminated), and in
// `damage`, when given, what it found damaged ("" when it does not know).
bool ReadDwgFile(DrawingDatabase& drawing, const std::wstring& path, char* message, size_t capacity,
                 std::string* damage = nullptr);

// The message for the caller when a read of a file of `release` ended with
// `result` (0 success, -1 failure), or null when the drawing was read.
const char* DwgReadMessage(int32_t release, int result);
