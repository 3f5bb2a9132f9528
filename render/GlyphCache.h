// Outlines of the characters of one conversion, by Unicode code point, in
// font units (face height 1000).
//
// The codes U+0000..U+00FF are built by the rebuild; every other character
// when it is first asked for (Find), from the main face, else from a
// fallback face the platform finds for it, else as an empty box of a
// character's advance. Records keep their addresses until the next rebuild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GlyphSource;

struct GlyphPoint {
    double x = 0, y = 0;
};

struct GlyphRecord {
    // Closed outlines; each contour ends with its own first point repeated.
    // With `strokes` (a single-stroke face) open polylines instead, drawn as
    // lines and never filled.
    std::vector<std::vector<GlyphPoint>> contours;
    bool strokes = false;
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
    GlyphCache();
    ~GlyphCache();
    GlyphCache(GlyphCache&& other) noexcept;
    GlyphCache& operator=(GlyphCache&& other) noexcept;
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // Height of the face the records are measured in (the em square).
    static constexpr double kFaceHeight = 1000.0;
    // Records the rebuild makes: U+0000..U+00FF.
    static constexpr size_t kRecordCount = 256;
    // Characters built beyond those, at most; past it every further
    // character draws as the empty box. Bounds the memory of a text of
    // many distinct characters.
    static constexpr size_t kMaxLazyRecords = 8192;
    // Fallback faces searched for at most, per rebuild (each search asks the
    // platform's font lookup).
    static constexpr size_t kMaxFallbackSearches = 64;

    // Empties the cache and opens this platform's face (GlyphSource::Open,
    // with the file the user names for it, if any); characters the face
    // lacks come from fallback faces.
    void Rebuild(const std::string& file = std::string());
    // The same from a given face, owned from now on: characters it lacks come
    // from the faces given (in their order), then from the fallback faces
    // the platform finds. A null face gives empty records.
    void Rebuild(std::unique_ptr<GlyphSource> face, std::vector<std::unique_ptr<GlyphSource>> fallbacks);
    // The same from a given source (not owned, used only during the call),
    // without fallbacks: records for U+0000..U+00FF; every other character
    // gets the empty box. nullptr gives empty records, as when no font is
    // found.
    void Rebuild(GlyphSource* source);
    void Clear();

    // Whether the last rebuild found a font.
    bool FontFound() const { return fontFound; }

    // Fills one record for a code point from a source; false, with an empty
    // record, when the face has no outline for it.
    static bool BuildGlyph(GlyphSource& source, uint32_t codePoint, GlyphRecord& record);
    // The same with a source opened for this one glyph.
    static bool BuildGlyph(uint32_t codePoint, GlyphRecord& record);

    // Records held.
    size_t Size() const { return low_.size() + lazy_.size(); }
    // Whether the records of U+0000..U+00FF are built: Find reads them and
    // builds nothing, so several threads may look them up at once.
    bool HoldsLowRecords() const { return low_.size() >= kRecordCount; }
    // Record of a code point, built on first use: never nullptr after a
    // rebuild (an empty record without a font).
    const GlyphRecord* Find(uint32_t codePoint) const {
        if (codePoint < low_.size()) return &low_[codePoint];
        return FindLazy(codePoint);
    }
    // The same as a reference (an empty record when there is none).
    const GlyphRecord& Record(uint32_t codePoint) const;

    // Whether the record is the empty box of a character no face has.
    bool IsMissingBox(const GlyphRecord* record) const { return record == &missing_; }

    // Number of fallback faces opened so far.
    size_t FallbackFaces() const { return fallbacks_.size(); }

    // The other faces of the conversion, as face switches of a text name
    // them (entities/ReaderText.h): `faces` holds them, `main` is face 0.
    // Set by their owner; a cache never linked gives itself for every index.
    void LinkFaces(const class TextFaces* faces, const GlyphCache* main) {
        faces_ = faces;
        mainFace_ = main;
    }
    const GlyphCache& Face(uint16_t index) const;

    // The scale of the wide (CJK) characters fallback faces give, against
    // their em: a stroke face takes them as an SHX big font does, their em
    // as tall as the capitals (the text height), where a TrueType face's em
    // is taller. Applies to the characters built from then on.
    static constexpr uint32_t kWideCharacters = 0x2E80;
    void SetBigFontScale(double scale) { bigFontScale_ = scale > 0 ? scale : 1.0; }

    // The main face (nullptr without one): what it is, for the user.
    const GlyphSource* MainFace() const { return main_.get(); }

    // About how many bytes the records hold (their points and contours).
    size_t MemoryBytes() const;

    bool fontFound = false;

private:
    const GlyphRecord* FindLazy(uint32_t codePoint) const;
    void MakeMissingBox();

    std::vector<GlyphRecord> low_;
    mutable std::unordered_map<uint32_t, const GlyphRecord*> lazy_;
    mutable std::deque<GlyphRecord> built_;
    mutable std::unique_ptr<GlyphSource> main_;
    mutable std::vector<std::unique_ptr<GlyphSource>> fallbacks_;
    mutable size_t searches_ = 0;
    bool useFallbacks_ = false;
    static void ScaleRecord(GlyphRecord& record, double scale);
    double bigFontScale_ = 1.0;
    const class TextFaces* faces_ = nullptr;
    const GlyphCache* mainFace_ = nullptr;
    GlyphRecord missing_;
    GlyphRecord empty_;
};
