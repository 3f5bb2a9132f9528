// The 8-bit character set of all drawing text: Windows-1252.
#pragma once

#include <cstdint>
#include <string>

// Unicode code point of an 8-bit code. The five codes that Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of
// the same value, as the Windows conversion does.
uint32_t Cp1252ToUnicode(uint8_t code);

// 8-bit code of a code point; '?' (the code page's default character) for
// code points the code page cannot show.
uint8_t UnicodeToCp1252(uint32_t codePoint);

// Whole-string conversion of 16- or 32-bit characters (UTF-16 surrogate
// pairs are joined first, so one character outside the BMP gives one '?').
std::string WideToCp1252(const std::wstring& text);

// Every byte as the code point of its Windows-1252 character.
std::u32string Cp1252ToCodePoints(const std::string& bytes);
