// The faces of one conversion beyond its main one: one glyph cache for each
// face the drawing's text styles choose (FaceChoice), opened when a text
// first needs it, each bounded as every GlyphCache is, and all dropped with
// the conversion. Index 0 is the main face, which the drawing keeps itself.
#pragma once

#include "render/FaceChoice.h"
#include "render/GlyphCache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TextFaces {
public:
    // Faces opened at most; further choices get the main face.
    static constexpr size_t kMaxFaces = 32;

    // The index of the face a choice gets, opened on first use: 0 (the main
    // face) when the choice is the main face, or when its face is not found
    // or is damaged (with a note). `mainFile`: the file the user names for
    // the main face, whose characters stroke faces fall back on.
    // `main` is the main face, which a new face is linked to (LinkFaces).
    uint16_t Open(const FaceChoice& choice, const std::string& mainFile, const GlyphCache& main);

    // The glyphs of a face index; `main` for 0 and for indexes not opened.
    const GlyphCache& Glyphs(uint16_t index, const GlyphCache& main) const {
        return index == 0 || index > faces_.size() ? main : *faces_[index - 1];
    }
    // What the face of an index is, for the user.
    std::string Describe(uint16_t index, const GlyphCache& main) const;

    // Notes for the user: fonts that did not load.
    const std::vector<std::string>& Notes() const { return notes_; }
    size_t Count() const { return faces_.size(); }
    // About how many bytes the faces' records hold.
    size_t MemoryBytes() const;
    void Clear();
    // Links every face to this table and to `main` again, after the table
    // or the main face moved (a referenced drawing read with them).
    void Relink(const GlyphCache& main);

private:
    std::unordered_map<std::string, uint16_t> byKey_;
    std::vector<std::unique_ptr<GlyphCache>> faces_;  // index i + 1
    std::vector<std::string> notes_;
};
