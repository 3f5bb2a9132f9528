// A text style of the drawing's style table: what it gives the texts that
// name it and have no value of their own. Both readers add their styles and
// resolve their texts through the functions here.
#pragma once

#include "render/TextStyleFont.h"

#include <string>
#include <unordered_map>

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


// What a text leaves unsaid comes from the style of that name (empty:
// STANDARD), when the table has it: the width factor and oblique angle when
// the text gives none, the height when the text's is not above 0.
void ApplyTextStyle(const TextStyleTable& styles, const std::string& styleName, bool hasWidthFactor, bool hasOblique,
                    double& height, double& widthFactor, double& obliqueDegrees);
