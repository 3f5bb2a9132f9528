// Outlines of the 8-bit character codes 0..254 in font units (face height 1000).
#pragma once

#include <cstddef>
#include <vector>

struct GlyphPoint {
    double x = 0, y = 0;
};

struct GlyphRecord {
    // Closed outlines; each contour ends with its own first point repeated.
    std::vector<std::vector<GlyphPoint>> contours;
    double boxWidth = 0;
    double boxHeight = 0;
    double advance = 0;
    double zero1 = 0;
    double originX = 0;
    double zero2 = 0;
    double zero3 = 0;
};

class GlyphCache {
public:
    // Empties the cache and fills it with the records of codes 0..254.
    void Rebuild();
    void Clear() { records.clear(); }

    size_t Size() const { return records.size(); }
    // Record of an 8-bit code, or nullptr for codes without a record (255).
    const GlyphRecord* Find(unsigned char code) const {
        return code < records.size() ? &records[code] : nullptr;
    }

    std::vector<GlyphRecord> records;
};
