/*
 * Converts text between the system's ANSI code page and UTF-16, calling Windows once for the
 * length and once for the characters; a failed conversion leaves the output empty.
 */
#include "platform/SystemText.h"

#include <windows.h>

#include <vector>

bool SystemToWide(const char* text, std::wstring& out) {
    out.clear();
    if (!text) return false;
    if (!*text) return true;
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return false;
    std::vector<wchar_t> buf(static_cast<size_t>(n));
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, buf.data(), n) != n) return false;
    // The length -1 makes `n` count the terminating zero: "abc" gives 4, and 3 characters are
    // kept.
    out.assign(buf.data(), size_t(n - 1));
    return true;
}

bool WideToSystem(const std::wstring& text, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    // A character replaced by the default one counts as failure.
    if (n <= 0 || usedDefault) return false;
    std::vector<char> buf(static_cast<size_t>(n));
    if (WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buf.data(), n, nullptr, &usedDefault) != n || usedDefault)
        return false;
    out.assign(buf.data(), size_t(n - 1));
    return true;
}
