// The text helpers of the TEXT and MTEXT conversions.
#pragma once

#include <string>

// A DXF text value as the 8-bit (Windows-1252) text the text classes draw:
// well-formed UTF-8 (files of AutoCAD 2007 and later) is decoded, characters
// the code page lacks becoming '?'; anything else is taken byte for byte.
std::string DxfTextTo8Bit(const std::string& bytes);

// The MTEXT text without its formatting codes: a code that carries an
// argument (\A \C \c \F \f \H \p \Q \S \T \W) goes up to and including the
// next semicolon; any other backslash goes with the one character after it
// (a final backslash alone). Braces and all other characters stay.
std::string RemoveMTextFormatting(const std::string& text);
