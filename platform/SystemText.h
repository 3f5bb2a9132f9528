// 8-bit text of the host (paths, INI values) in the system's code page, to
// and from wide strings. On Windows this is the ANSI code page; elsewhere the
// C library's multibyte conversion of the current locale.
#pragma once

#include <string>

// False (and `out` empty) when `text` is null or not valid in the code page.
bool SystemToWide(const char* text, std::wstring& out);
// False (and `out` empty) when a character has no form in the code page.
bool WideToSystem(const std::wstring& text, std::string& out);
