/*
 * Tells from a group code which value type a binary DXF file stores after it, and turns numbers
 * into decimal text so that binary values can pass through the readers of text DXF. The functions
 * share no state and need no order of calls.
 */
#include "dxf/DxfBinaryGroup.h"

#include <charconv>
#include <cmath>

DxfBinaryType DxfBinaryTypeOfCode(int32_t code) {
    auto in = [code](int32_t lo, int32_t hi) { return code >= lo && code <= hi; };
    // No two of these ranges overlap, so the order of the tests is free: 1070 is Int16, 1071
    // Int32.
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return DxfBinaryType::Double;
    if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return DxfBinaryType::Int32;
    if (in(60, 89) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
        return DxfBinaryType::Int16;
    if (in(160, 169)) return DxfBinaryType::Int64;
    if (in(290, 299)) return DxfBinaryType::Int8;
    if (in(310, 319) || code == 1004) return DxfBinaryType::Chunk;
    return DxfBinaryType::String;  // names, text, handles (5, 105, 320-369) and the rest
}

int32_t FormatDxfReal(double v, char* out) {
    if (!std::isfinite(v)) v = 0.0;  // text DXF holds no such value
    // The shortest text that reads back as the same double.
    const std::to_chars_result r = std::to_chars(out, out + 31, v);
    *r.ptr = 0;
    return int32_t(r.ptr - out);
}

// The longest value, the lowest int64_t, takes 20 characters.
int32_t FormatDxfInteger(int64_t v, char* out) {
    const std::to_chars_result r = std::to_chars(out, out + 23, v);
    *r.ptr = 0;
    return int32_t(r.ptr - out);
}
