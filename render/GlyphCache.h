// Outlines of the 8-bit character codes 0..254 in font units (face height 1000).
#pragma once

#include <cstddef>
#include <vector>

class GlyphSource;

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
    // The box of the contours' points (when there are any): what a text too
    // small to show its outlines draws of the glyph.
    bool hasInk = false;
    double inkMinX = 0, inkMinY = 0, inkMaxX = 0, inkMaxY = 0;
};

class GlyphCache {
public:
    // Height of the face the records are measured in (the em square).
    static constexpr double kFaceHeight = 1000.0;
    static constexpr size_t kRecordCount = 255;

    // Empties the cache and fills it with the records of codes 0..254 from
    // this platform's face (GlyphSource::Open).
    void Rebuild();
    // The same from a given source; nullptr gives 255 empty records, as when
    // no font is found.
    void Rebuild(GlyphSource* source);
    void Clear() {
        records.clear();
        fontFound = false;
    }

    // Whether the last rebuild found a font.
    bool FontFound() const { return fontFound; }

    // Fills one record for an 8-bit code (read as Windows-1252) from a source;
    // false, with an empty record, when the face has no outline for it.
    static bool BuildGlyph(GlyphSource& source, unsigned code, GlyphRecord& record);
    // The same with a source opened for this one glyph.
    static bool BuildGlyph(unsigned code, GlyphRecord& record);

    size_t Size() const { return records.size(); }
    // Record of an 8-bit code, or nullptr for codes without a record (255).
    const GlyphRecord* Find(unsigned char code) const {
        return code < records.size() ? &records[code] : nullptr;
    }

    std::vector<GlyphRecord> records;
    bool fontFound = false;
};
