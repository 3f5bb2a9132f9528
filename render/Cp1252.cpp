/*
 * Converts text between Windows-1252 bytes and Unicode through one 32-entry table, read by index
 * in one direction and searched in the other. Bytes outside 0x80 to 0x9F equal their code points
 * and bypass the table. The string functions convert character by character, and what has no byte
 * becomes '?' instead of an error.
 */
#include "render/Cp1252.h"

namespace {

// 0x80..0x9F; 0 marks the undefined codes.
const uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

uint32_t Cp1252ToUnicode(uint8_t code) {
    if (code >= 0x80 && code <= 0x9F && kHigh[code - 0x80] != 0) return kHigh[code - 0x80];
    return code;
}

uint8_t UnicodeToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return uint8_t(cp);
    // Code point 0x80 gives '?', because byte 0x80 already stands for 0x20AC; 0x81 stays 0x81.
    if (cp >= 0x80 && cp <= 0x9F) {
        // Only the undefined codes keep their C1 value.
        return kHigh[cp - 0x80] == 0 ? uint8_t(cp) : uint8_t('?');
    }
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return uint8_t(0x80 + i);
    return uint8_t('?');
}

std::string WideToCp1252(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = uint32_t(text[i]);
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            const uint32_t lo = uint32_t(text[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // 0xD83D 0xDE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without
                // its partner stays unjoined and gives '?'.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        out.push_back(char(UnicodeToCp1252(cp)));
    }
    return out;
}

std::u32string Cp1252ToCodePoints(const std::string& bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) out.push_back(Cp1252ToUnicode(c));
    return out;
}
