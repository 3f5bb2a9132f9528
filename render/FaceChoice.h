// Which face a text style's font gets: a compiled-in stroke face for SHX
// fonts (and names without an extension, which CAD programs take as SHX),
// a TrueType face asked for by file name and family otherwise, the user's
// font map first. Nothing here opens a file.
#pragma once

#include "platform/GlyphSource.h"
#include "render/FontMap.h"
#include "render/TextStyleFont.h"

#include <string>

struct FaceChoice {
    bool main = true;    // the main face: the style names no font
    bool stroke = false;
    std::string strokeFace;  // with `stroke`: the compiled-in face's name
    FaceRequest trueType;    // otherwise
    // A family without a file that may be an SHX name (as some programs
    // write their stroke fonts' names): `strokeFace` when no TrueType face
    // of that family is found.
    bool strokeIfMissing = false;
    // Tells choices apart: two styles of one key share a face.
    std::string Key() const;
};

FaceChoice ChooseFace(const TextStyleFont& font, const FontMap& map);

// The family, weight and slant of a known Windows font file name
// ("arialbd.ttf": Arial, bold), else the file's name without its extension
// as the family. The name is reduced to its file name first.
FaceRequest TrueTypeFileFace(const std::string& fileName);
