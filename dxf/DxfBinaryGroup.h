// The value types of binary DXF groups: what follows a group code in a
// binary file, and the value written back as the text a text DXF holds, so
// that the record readers take both forms alike.
#pragma once

#include <cstdint>

// The sentinel a binary DXF starts with.
constexpr char kDxfBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
constexpr int32_t kDxfBinarySentinelLength = 22;  // with the closing byte 0

enum class DxfBinaryType : uint8_t {
    String,   // bytes up to a byte 0
    Int8,     // 1 byte (a flag)
    Int16,    // 2 bytes, little-endian, signed
    Int32,    // 4 bytes, little-endian, signed
    Int64,    // 8 bytes, little-endian, signed
    Double,   // 8 bytes, little-endian IEEE double
    Chunk,    // a length byte, then that many bytes
};

DxfBinaryType DxfBinaryTypeOfCode(int32_t code);

// Writes v as decimal text that ParseReal reads back as the same value;
// returns its length (out holds at least 32 characters).
int32_t FormatDxfReal(double v, char* out);
// Writes v as decimal text; returns its length (out holds at least 24).
int32_t FormatDxfInteger(int64_t v, char* out);
