// The object-level harness shared by the fuzz target and the regression
// test: the first byte picks the release (R13, R14, R2000, R2004, R2010,
// R2013, R2018 in turn, so that bytes 0 to 3 keep the releases they named
// before the later ones were read); objects are decoded at the first 32
// offsets of the rest, with the class-based types declared.
#pragma once

#include "dwg/DwgObjectDecoder.h"

#include <cstddef>
#include <cstdint>

inline void DecodeDwgObjectsAtEveryOffset(const uint8_t* data, size_t size, DwgFile& file) {
    if (size < 2 || size - 1 > UINT32_MAX) return;
    static const int32_t kReleases[] = {kDwgR13, kDwgR14, kDwgR2000, kDwgR2004,
                                        kDwgR2010, kDwgR2013, kDwgR2018};
    file.release = kReleases[data[0] % (sizeof kReleases / sizeof kReleases[0])];
    const char* names[] = {"HATCH", "LAYOUT", "LWPOLYLINE", "IMAGE", "WIPEOUT"};
    for (const char* name : names) {
        DwgClass c;
        c.number = static_cast<uint32_t>(500 + file.classes.size());
        c.dxfName = name;
        file.classes.push_back(c);
    }
    DwgBitStream s(data + 1, static_cast<uint32_t>(size - 1), file.release);
    for (uint32_t offset = 0; offset < 32 && offset < s.size; ++offset) {
        file.objectBytes = 0;  // each offset on its own
        DecodeDwgObject(file, s, offset);
    }
    ResolveDwgReferences(file);
}
