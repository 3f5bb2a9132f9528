/*
 * Walks the extended data of an object one item at a time. NextDwgXDataItem reads a code byte,
 * finds where the value lies and moves the position on; the STYLE and MVIEW readers loop over it
 * and pick out the items they want. Apart from strings, an item carries only an offset and a size,
 * so its value must be read from the same data. False ends a walk, at the end of the data as well
 * as at an unreadable item.
 */
#include "dwg/DwgExtendedData.h"

#include "entities/ReaderText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>


namespace {

// Builds the value from its least significant byte up, whatever the machine's own byte order. The
// caller must know that eight bytes lie at `at`; here the item's checked size of 8 or 24 ensures
// it.
double ReadDouble(const std::vector<uint8_t>& data, size_t at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | data[at + size_t(i)];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

bool NextDwgXDataItem(const std::vector<uint8_t>& data, bool unicode, size_t& pos, DwgXDataItem& item) {
    const size_t n = data.size();
    if (pos >= n) return false;
    // `pos` stays at or below `n`, so the subtraction cannot wrap, as a sum `pos + bytes` could.
    auto fits = [&](size_t bytes) { return bytes <= n - pos; };
    item = DwgXDataItem{};
    item.code = data[pos++];
    switch (item.code) {
    case 0:  // string
        if (unicode) {
            if (!fits(2)) return false;
            const size_t count = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
            pos += 2;
            // Dividing the rest avoids doubling the count: with 7 bytes left, 3 units fit and 4 do
            // not.
            if (count > (n - pos) / 2) return false;
            std::u16string units;
            for (size_t i = 0; i < count; ++i) {
                const char16_t u = char16_t(data[pos + 2 * i] | data[pos + 2 * i + 1] << 8);
                // Zero units are left out of the text, but the size still counts them, so the next
                // item is found.
                if (u != 0) units.push_back(u);
            }
            item.text = CodePointsToUtf8(Utf16ToCodePoints(units));
            item.at = pos;
            item.size = count * 2;
        } else {
            if (!fits(3)) return false;
            const size_t count = data[pos];
            pos += 3;  // the count and the code page
            if (!fits(count)) return false;
            item.text.assign(reinterpret_cast<const char*>(data.data() + pos), count);
            item.at = pos;
            item.size = count;
        }
        pos += item.size;
        return true;
    case 2: item.size = 1; break;                   // control string
    case 3: case 5: item.size = 8; break;           // layer, entity handle
    case 4:                                         // binary chunk
        if (!fits(1)) return false;
        item.size = size_t(data[pos++]);
        break;
    case 10: case 11: case 12: case 13: item.size = 24; break;
    case 40: case 41: case 42: item.size = 8; break;
    case 70: item.size = 2; break;
    case 71: item.size = 4; break;
    default: return false;  // not an item code: the rest cannot be read
    }
    // On failure `pos` is already past the code byte, so the walk cannot be resumed from it.
    if (!fits(item.size)) return false;
    item.at = pos;
    pos += item.size;
    return true;
}

// The string must stand directly before the 32-bit item: any other item between them resets
// `haveString`. An empty string does not count either. `family` and `flags` are left untouched on
// false.
bool DwgStyleFamily(const std::vector<uint8_t>& data, bool unicode, std::string& family, long& flags) {
    size_t pos = 0;
    DwgXDataItem item;
    std::string last;
    bool haveString = false;
    while (NextDwgXDataItem(data, unicode, pos, item)) {
        if (item.code == 71 && haveString && !last.empty()) {
            // Least significant byte first: 22 00 00 01 in hex gives 0x01000022.
            const size_t a = item.at;
            family = last;
            flags = long(uint32_t(data[a]) | uint32_t(data[a + 1]) << 8 | uint32_t(data[a + 2]) << 16 |
                         uint32_t(data[a + 3]) << 24);
            return true;
        }
        haveString = item.code == 0;
        if (haveString) last = item.text;
    }
    return false;
}

bool DwgMViewFromExtendedData(const std::vector<uint8_t>& data, bool unicode, DwgMViewData& view) {
    size_t pos = 0;
    DwgXDataItem item;
    bool found = false;
    while (!found && NextDwgXDataItem(data, unicode, pos, item))
        found = item.code == 0 && item.text == "MVIEW";
    // A control string of 0 opens a brace. Its one byte is known to lie in the data once the item
    // has been read.
    if (!found || !NextDwgXDataItem(data, unicode, pos, item) || item.code != 2 || data[item.at] != 0) return false;
    // The brace just read makes the depth 1; the walk stops when its closing brace brings it to 0.
    int points = 0, reals = 0, depth = 1;
    double* const realsRead[4] = {&view.twist, &view.viewHeight, &view.centerX, &view.centerY};
    while (depth > 0 && NextDwgXDataItem(data, unicode, pos, item)) {
        if (item.code == 2) {
            depth += data[item.at] == 0 ? 1 : -1;
        } else if (item.code == 10 && points < 2) {
            double* p = points++ == 0 ? view.target : view.direction;
            for (int i = 0; i < 3; ++i) p[i] = ReadDouble(data, item.at + 8 * size_t(i));
        } else if (item.code == 40 && reals < 4) {
            *realsRead[reals++] = ReadDouble(data, item.at);
        } else if (item.code == 3 && depth == 2) {
            // A handle of eight bytes, the most significant first; a layer's
            // handle fits in 32 bits.
            uint64_t h = 0;
            for (size_t i = 0; i < 8; ++i) h = h << 8 | data[item.at + i];
            if (h <= UINT32_MAX) view.frozenLayers.push_back(uint32_t(h));
        }
    }
    // On false, `view` may already hold some of the values.
    return points == 2 && reals == 4;
}
