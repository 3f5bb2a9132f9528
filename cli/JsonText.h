// Strings and numbers as JSON text.
#pragma once

#include <string>

// A JSON string literal (with its quotes) of 8-bit text: kept as it is when
// it is UTF-8, read as Latin-1 otherwise.
std::string JsonString(const std::string& text);
// A JSON string literal of wide text.
std::string JsonString(const std::wstring& text);
// A JSON number; values that are no finite number become null.
std::string JsonNumber(double value);
