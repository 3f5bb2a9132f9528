/*
 * Reads and writes single INI values through the Windows profile functions, which open the file
 * anew from the path given.
 */
#include "platform/IniStore.h"

#include <windows.h>

#include <vector>

std::wstring IniReadString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue, size_t capacity) {
    // Zero must leave here, because `capacity - 1` below would wrap around.
    if (capacity == 0) return std::wstring();
    if (capacity > 32767) capacity = 32767;
    std::vector<wchar_t> buf(capacity, L'\0');
    DWORD n = GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(), buf.data(), DWORD(capacity),
                                       file.c_str());
    // The capacity includes the terminating zero: a capacity of 10 yields at most 9 characters.
    if (n >= capacity) n = DWORD(capacity - 1);
    return std::wstring(buf.data(), n);
}

bool IniWriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) {
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}
