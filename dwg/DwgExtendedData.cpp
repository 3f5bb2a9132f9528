#include "dwg/DwgExtendedData.h"

#include "entities/ReaderText.h"

#include <cstddef>


bool DwgStyleFamily(const std::vector<uint8_t>& data, bool unicode, std::string& family, long& flags) {
    const size_t n = data.size();
    size_t pos = 0;
    bool haveString = false;
    std::string last;
    auto fits = [&](size_t bytes) { return bytes <= n - pos; };
    while (pos < n) {
        const uint8_t code = data[pos++];
        size_t skip = 0;
        switch (code) {
        case 0: {  // string
            std::string text;
            if (unicode) {
                if (!fits(2)) return false;
                const size_t count = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
                pos += 2;
                if (count > (n - pos) / 2) return false;
                std::u16string units;
                for (size_t i = 0; i < count; ++i) {
                    const char16_t u = char16_t(data[pos + 2 * i] | data[pos + 2 * i + 1] << 8);
                    if (u != 0) units.push_back(u);
                }
                text = CodePointsToUtf8(Utf16ToCodePoints(units));
                pos += count * 2;
            } else {
                if (!fits(3)) return false;
                const size_t count = data[pos];
                pos += 3;  // the count and the code page
                if (!fits(count)) return false;
                text.assign(reinterpret_cast<const char*>(data.data() + pos), count);
                pos += count;
            }
            last = text;
            haveString = true;
            continue;
        }
        case 2: skip = 1; break;                   // control string
        case 3: case 5: skip = 8; break;           // layer, entity handle
        case 4:                                    // binary chunk
            if (!fits(1)) return false;
            skip = size_t(data[pos]) + 1;
            break;
        case 10: case 11: case 12: case 13: skip = 24; break;
        case 40: case 41: case 42: skip = 8; break;
        case 70: skip = 2; break;
        case 71:
            if (!fits(4)) return false;
            if (haveString && !last.empty()) {
                family = last;
                flags = long(uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
                             uint32_t(data[pos + 3]) << 24);
                return true;
            }
            skip = 4;
            break;
        default: return false;  // not an item code: the rest cannot be read
        }
        if (!fits(skip)) return false;
        pos += skip;
        haveString = false;
    }
    return false;
}
