#include "platform/SystemText.h"

#include <cwchar>
#include <vector>

// The locale's multibyte conversion. A text the locale cannot convert (the C
// locale knows only ASCII) is taken byte for byte as Latin-1 instead, which
// WideToSystem turns back into the same bytes, so no path is ever lost.
bool SystemToWide(const char* text, std::wstring& out) {
    out.clear();
    if (!text) return false;
    std::mbstate_t state{};
    const char* src = text;
    size_t n = std::mbsrtowcs(nullptr, &src, 0, &state);
    if (n != static_cast<size_t>(-1)) {
        std::vector<wchar_t> buf(n + 1);
        state = std::mbstate_t{};
        src = text;
        std::mbsrtowcs(buf.data(), &src, n + 1, &state);
        out.assign(buf.data(), n);
        return true;
    }
    for (const char* p = text; *p; ++p) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return true;
}

bool WideToSystem(const std::wstring& text, std::string& out) {
    out.clear();
    std::mbstate_t state{};
    const wchar_t* src = text.c_str();
    size_t n = std::wcsrtombs(nullptr, &src, 0, &state);
    if (n != static_cast<size_t>(-1)) {
        std::vector<char> buf(n + 1);
        state = std::mbstate_t{};
        src = text.c_str();
        std::wcsrtombs(buf.data(), &src, n + 1, &state);
        out.assign(buf.data(), n);
        return true;
    }
    for (wchar_t c : text) {
        if (c <= 0 || c > 0xFF) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<char>(c));
    }
    return true;
}
