// A text style of the drawing's style table: what it gives the texts that
// name it and have no value of their own. Both readers add their styles and
// resolve their texts through the functions here.
#pragma once

#include <string>
#include <unordered_map>

// The font a style names: its font file (a TrueType file such as
// "arial.ttf", an SHX file such as "romans.shx", or a name without an
// extension, taken as SHX), its big font (an SHX file of Asian characters),
// and from R2007 on the family and weight of a TrueType face as the style's
// extended data gives them. Names only: a path is never opened.
struct TextStyleFont {
    std::string file;
    std::string bigFont;
    std::string family;
    bool bold = false;
    bool italic = false;
};

struct TextStyle {
    double fixedHeight = 0;  // 0: none
    double widthFactor = 1;
    double obliqueDegrees = 0;
    TextStyleFont font;
    std::string name;  // as the table gives it
    int face = -1;     // the face index its texts take, once chosen (DrawingDatabase::StyleFace)
};

// The styles of a drawing by TextStyleKey of their names.
using TextStyleTable = std::unordered_map<std::string, TextStyle>;

// The key a style is found by: its name in upper case (ASCII letters only).
inline std::string TextStyleKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return key;
}

// Adds a style as its record gives it: a fixed height that is not above 0
// (or not finite) is none, a width factor that is not above 0 is 1, an
// oblique angle that is not finite is 0. The first style of a name stays.
void AddTextStyle(TextStyleTable& styles, const std::string& name, double fixedHeight, double widthFactor,
                  double obliqueDegrees, const TextStyleFont& font = TextStyleFont());

// The style of that name (empty: STANDARD), or nullptr.
const TextStyle* FindTextStyle(const TextStyleTable& styles, const std::string& styleName);

// The flags word of a TrueType style's extended data (group 1071 after the
// family name): bit 25 bold, bit 24 italic.
constexpr long kStyleFlagBold = 0x2000000;
constexpr long kStyleFlagItalic = 0x1000000;

// What a text leaves unsaid comes from the style of that name (empty:
// STANDARD), when the table has it: the width factor and oblique angle when
// the text gives none, the height when the text's is not above 0.
void ApplyTextStyle(const TextStyleTable& styles, const std::string& styleName, bool hasWidthFactor, bool hasOblique,
                    double& height, double& widthFactor, double& obliqueDegrees);
