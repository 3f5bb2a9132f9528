/*
 * Turns text and doubles into pure ASCII JSON values: IsUtf8 decides whether 8-bit text is decoded
 * by sequence or byte by byte, and AppendCodePoint does the escaping for 8-bit and wide text
 * alike.
 */
#include "cli/JsonText.h"

#include <cmath>
#include <cstdio>

namespace {

bool IsUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        // A truncated sequence fails here: a lone C3 has n 1 and size 1, and 0 + 1 >= 1. C0 and C1
        // could only start overlong forms.
        if (n == 9 || (n == 1 && c < 0xC2) || i + n >= s.size() + (n ? 0 : 1)) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n + 1;
    }
    return true;
}

void AppendCodePoint(std::string& out, unsigned long c) {
    char buf[16];
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) {
        std::snprintf(buf, sizeof buf, "\\u%04lx", c);
        out += buf;
    } else if (c < 0x80) {
        out += char(c);
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        std::snprintf(buf, sizeof buf, "\\u%04lx", c);
        out += buf;
    } else if (c <= 0x10FFFF) {
        // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
        c -= 0x10000;
        std::snprintf(buf, sizeof buf, "\\u%04lx\\u%04lx", 0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
        out += buf;
    } else {
        out += "\\ufffd";
    }
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    if (IsUtf8(text)) {
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80) {
                AppendCodePoint(out, c);
                ++i;
                continue;
            }
            const size_t n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
            // The mask drops the length bits and each later byte adds six: C3 A9 gives 3, then
            // 0xE9. IsUtf8 has already checked that the bytes at i + k exist.
            unsigned long cp = c & (0x3F >> n);
            for (size_t k = 1; k <= n; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            AppendCodePoint(out, cp);
            i += n + 1;
        }
    } else {
        for (unsigned char c : text) AppendCodePoint(out, c);
    }
    return out + "\"";
}

std::string JsonString(const std::wstring& text) {
    std::string out = "\"";
    for (wchar_t c : text) AppendCodePoint(out, static_cast<unsigned long>(c));
    return out + "\"";
}

// 17 significant digits bring the same double back on reading, so 0.1 prints as
// 0.10000000000000001.
std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}
