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
