#include "drawing/ReferencedFile.h"

#include "entities/ReaderText.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

bool Separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A path that names its place from a root: a separator first (a root or a
// share), or a drive letter and a colon.
bool Rooted(const std::wstring& p) {
    if (!p.empty() && Separator(p[0])) return true;
    return p.size() >= 2 && p[1] == L':' && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
}

// The folder of a path, with its last separator; empty when it has none.
std::wstring FolderOf(const std::wstring& path) {
    size_t k = path.size();
    while (k > 0 && !Separator(path[k - 1])) --k;
    return path.substr(0, k);
}

// The stored path with this system's separator.
std::wstring Separated(std::wstring p) {
    const wchar_t own = wchar_t(std::filesystem::path::preferred_separator);
    std::replace_if(p.begin(), p.end(), Separator, own);
    return p;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) {
    const std::u32string points = Utf8ToCodePoints(text);
    std::wstring w;
    w.reserve(points.size());
    for (char32_t c : points) {
        if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
            c -= 0x10000;
            w.push_back(wchar_t(0xD800 + (c >> 10)));
            w.push_back(wchar_t(0xDC00 + (c & 0x3FF)));
        } else {
            w.push_back(wchar_t(c));
        }
    }
    return w;
}

std::vector<std::wstring> ReferencedFileCandidates(const std::wstring& stored, const std::wstring& drawingPath) {
    std::vector<std::wstring> out;
    auto add = [&](const std::wstring& p) {
        if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    };
    if (stored.empty() || stored.find(L'\0') != std::wstring::npos) return out;
    if (NativePath(stored).is_absolute()) add(stored);
    if (drawingPath.empty()) return out;
    const std::wstring folder = FolderOf(drawingPath);
    if (!Rooted(stored)) add(folder + Separated(stored));
    const std::wstring name = stored.substr(FolderOf(stored).size());
    if (!name.empty() && name != L"." && name != L"..") add(folder + name);
    return out;
}

std::wstring FindReferencedFile(const std::wstring& stored, const std::wstring& drawingPath) {
    for (const std::wstring& candidate : ReferencedFileCandidates(stored, drawingPath)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(NativePath(candidate), error)) return candidate;
    }
    return {};
}
