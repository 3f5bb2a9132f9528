// Reading the items of an object's extended data, as the decoder keeps them
// (the bytes of its blocks one after the other).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The TrueType family and flags a STYLE keeps in its extended data: the
// first string item followed by a 32-bit item (the DXF groups 1000 and
// 1071). `unicode` (R2007 on): strings are a 16-bit count of UTF-16 units,
// given back as UTF-8; before that a byte count and a code page, the bytes
// given back as they are. False when the items hold no such pair or an item
// runs past the data.
bool DwgStyleFamily(const std::vector<uint8_t>& data, bool unicode, std::string& family, long& flags);

// One item of extended data: its code (the DXF group less 1000), the text
// of a string, and where its value lies in the data.
struct DwgXDataItem {
    uint8_t code = 0;
    std::string text;   // code 0
    size_t at = 0;      // first byte of the value
    size_t size = 0;    // bytes of the value
};

// Reads the item at `pos` and moves `pos` past it. False at the end, at a
// code that is not an item, or when the item runs past the data.
bool NextDwgXDataItem(const std::vector<uint8_t>& data, bool unicode, size_t& pos, DwgXDataItem& item);

// The view a viewport of R13 and R14 keeps in its extended data: after the
// string "MVIEW" and a brace, a version (1070), the target and direction
// (1010), twist, view height and view centre (the first four 1040), and
// the frozen layers by handle (1003).
struct DwgMViewData {
    double target[3] = {}, direction[3] = {0, 0, 1};
    double twist = 0, viewHeight = 0, centerX = 0, centerY = 0;
    std::vector<uint32_t> frozenLayers;
};

// False when the data holds no such group, or the group lacks one of its
// points or reals.
bool DwgMViewFromExtendedData(const std::vector<uint8_t>& data, bool unicode, DwgMViewData& view);
