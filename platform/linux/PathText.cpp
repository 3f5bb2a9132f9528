// On Linux file names are bytes that are, by convention, UTF-8, but any byte
// other than zero may occur (names written in Latin-1 by older systems). The
// path is decoded as UTF-8; a byte that starts no valid sequence is carried
// as the lone low surrogate U+DC80 to U+DCFF holding it (0x80 to 0xFF), which
// UTF-8 text never decodes to. NativePath encodes back and turns such a
// character into its byte again, so every path (without a zero byte) opens
// the file its bytes name.
#include "platform/PathText.h"

#include <cstdint>

namespace {

constexpr uint32_t kEscapeBase = 0xDC00;

// The code point of the valid UTF-8 sequence at path[i], with its length in
// `len`; false when the bytes there start no valid sequence.
bool DecodeAt(const std::string& path, size_t i, uint32_t& cp, size_t& len) {
    const size_t n = path.size();
    const uint8_t c = uint8_t(path[i]);
    if (c < 0x80) {
        cp = c;
        len = 1;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    } else {
        return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
        const uint8_t d = uint8_t(path[i + k]);
        if ((d & 0xC0) != 0x80) return false;
        cp = cp << 6 | (d & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are no text.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    return cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

bool PathToWide(const std::string& path, std::wstring& wide) {
    wide.clear();
    // No system call takes a name with a zero byte in it.
    if (path.find('\0') != std::string::npos) return false;
    std::wstring out;
    out.reserve(path.size());
    const size_t n = path.size();
    size_t i = 0;
    while (i < n) {
        uint32_t cp;
        size_t len;
        if (!DecodeAt(path, i, cp, len)) {
            cp = kEscapeBase + uint8_t(path[i]);
            len = 1;
        }
        out.push_back(wchar_t(cp));
        i += len;
    }
    wide.swap(out);
    return true;
}

std::filesystem::path NativePath(const std::wstring& wide) {
    // Encoded by hand: the standard library would convert through the
    // current locale, which fails (by throwing) in the "C" locale.
    std::string bytes;
    bytes.reserve(wide.size());
    for (wchar_t wc : wide) {
        const uint32_t c = uint32_t(wc);
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            bytes.push_back(char(c - kEscapeBase));
            continue;
        }
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::filesystem::path();
        if (c < 0x80) {
            bytes.push_back(char(c));
        } else if (c < 0x800) {
            bytes.push_back(char(0xC0 | c >> 6));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            bytes.push_back(char(0xE0 | c >> 12));
            bytes.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(char(0xF0 | c >> 18));
            bytes.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return std::filesystem::path(bytes);
}
