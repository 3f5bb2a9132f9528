// The host's private INI file, read and written like the private profile
// functions of Windows: a missing file or key gives the default, values come
// back cut to `capacity` - 1 characters, writes replace a key in place or add
// it (and its section) at the end.
#pragma once

#include <cstddef>
#include <string>

std::wstring IniReadString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue, size_t capacity);
// False when the file could not be written.
bool IniWriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value);
