// Paths from the host are 8-bit text in the ANSI code page.
#include "platform/PathText.h"

#include "platform/SystemText.h"

bool PathToWide(const std::string& path, std::wstring& wide) {
    wide.clear();
    if (path.find('\0') != std::string::npos) return false;
    return SystemToWide(path.c_str(), wide);
}

std::filesystem::path NativePath(const std::wstring& wide) { return std::filesystem::path(wide); }
