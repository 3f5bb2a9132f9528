// Writing a packed DIB (40-byte header, bottom-up 24-bit BGR rows padded to
// 4 bytes) to an image file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Both return false with a reason in `error` on failure.
bool WritePng(const std::string& path, const uint8_t* dib, size_t size, std::string& error);
bool WriteBmp(const std::string& path, const uint8_t* dib, size_t size, std::string& error);
