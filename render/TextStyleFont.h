// The font a text style names: its font file (a TrueType file such as
// "arial.ttf", an SHX file such as "romans.shx", or a name without an
// extension, taken as SHX), its big font (an SHX file of Asian characters),
// and from R2007 on the family and weight of a TrueType face as the style's
// extended data gives them. Names only: a path is never opened.
#pragma once

#include <string>

struct TextStyleFont {
    std::string file;
    std::string bigFont;
    std::string family;
    bool bold = false;
    bool italic = false;
};

// The flags word of a TrueType style's extended data (group 1071 after the
// family name): bit 25 bold, bit 24 italic.
constexpr long kStyleFlagBold = 0x2000000;
constexpr long kStyleFlagItalic = 0x1000000;
