// A text style of the drawing's style table: what it gives the texts that
// name it and have no value of their own.
#pragma once

#include <string>

struct TextStyle {
    double fixedHeight = 0;  // 0: none
    double widthFactor = 1;
    double obliqueDegrees = 0;
};

// The key a style is found by: its name in upper case (ASCII letters only).
inline std::string TextStyleKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return key;
}
