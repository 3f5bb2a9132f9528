// Single-stroke text faces: the Hershey fonts compiled into the library
// (render/StrokeFontData.h), as glyph sources whose outlines are open
// strokes.
//
// A Hershey glyph is a line of its number, the count of coordinate pairs,
// then the pairs as letters ('R' is 0; y grows downwards): first the left
// and right edges, then the strokes' points, " R" lifting the pen. The 96
// glyphs of a file are the characters U+0020..U+007F in order. Capitals
// stand on y = 9 and reach y = -12: the face is scaled so that they are as
// tall, against its em, as the capitals of Arial.
#pragma once

#include "platform/GlyphSource.h"

#include <memory>
#include <string>
#include <vector>

class StrokeGlyphSource final : public GlyphSource {
public:
    // The compiled-in face of that name, or nullptr when there is none.
    static std::unique_ptr<StrokeGlyphSource> Open(const std::string& faceName);
    // A face from the text of a .jhf file (nullptr when no glyph reads).
    static std::unique_ptr<StrokeGlyphSource> FromText(const std::string& name, const char* text);

    // The cap height in the face's units, and the em that puts it at
    // Arial's share of the em (1467 / 2048).
    static constexpr double kCapHeight = 21.0;
    static constexpr double kBaseLine = 9.0;
    double UnitsPerEm() const override { return kCapHeight * 2048.0 / 1467.0; }
    std::string FaceKey() const override { return "stroke:" + name_; }
    std::string Description() const override { return "single-stroke " + name_; }
    bool Strokes() const override { return true; }
    bool Glyph(uint32_t codePoint, GlyphOutline& out) override;

    // Glyphs read (at most 96).
    size_t GlyphCount() const;

private:
    struct StrokeGlyph {
        bool read = false;
        double left = 0, right = 0;
        std::vector<std::vector<GlyphOutlinePoint>> strokes;
    };
    std::string name_;
    std::vector<StrokeGlyph> glyphs_;  // U+0020 on
};

// The compiled-in stroke face for a CAD font name (an SHX file name, with
// or without its extension, in any case): the simplex roman for txt,
// simplex, romans, monotxt, the ISO faces and any name it does not know;
// duplex and triplex for romand/romanc and romant; the italic, script,
// Greek, gothic, Cyrillic and symbol faces for theirs.
std::string StrokeFaceFor(const std::string& shxName);

// Whether a name is one of the compiled-in stroke faces ("rowmans", ...).
bool IsStrokeFaceName(const std::string& name);

// Whether a name (with or without ".shx") is one of the SHX fonts
// StrokeFaceFor knows, or a compiled-in face's own name.
bool IsKnownShxName(const std::string& name);
