#include "drawing/ReferencedFile.h"

#include "platform/PathText.h"

#include <system_error>

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The folder part of a path, without its last separator; empty for a bare name.
std::wstring FolderOf(const std::wstring& path) {
    size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    while (end > 1 && IsSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

std::wstring NameOf(const std::wstring& path) {
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return path.substr(start);
}

// "C:..." or "\\\\server...": names a place only Windows knows as absolute.
bool WindowsRooted(const std::wstring& p) {
    const bool drive = p.size() >= 2 && p[1] == L':' &&
                       ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
    return drive || (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1]));
}

std::wstring Joined(const std::wstring& folder, const std::wstring& name) {
    return folder.empty() ? name : folder + L"/" + name;
}

// Takes the candidate when it is a regular file; notes one that exists as
// something else.
bool Take(const std::wstring& wide, ReferencedFile& found) {
    const std::filesystem::path candidate = NativePath(wide);
    if (candidate.empty()) return false;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(candidate, ec);
    if (ec || !std::filesystem::exists(status)) return false;
    if (!std::filesystem::is_regular_file(status)) {
        found.notAFile = true;
        return false;
    }
    found.path = candidate;
    found.wide = wide;
    return true;
}

template <class Text>
Text AsciiLower(Text s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = typename Text::value_type(c - 'A' + 'a');
    return s;
}

// A folder entry's name as the readers take paths, from the system's form.
[[maybe_unused]] std::wstring WideOf(const std::string& native) {
    std::wstring wide;
    PathToWide(native, wide);
    return wide;
}
[[maybe_unused]] std::wstring WideOf(const std::wstring& native) { return native; }

// The entry of `folder` whose name is `name` in some case of its ASCII letters.
bool TakeInAnyCase(const std::wstring& folder, const std::wstring& name, ReferencedFile& found) {
    const std::filesystem::path wanted = NativePath(name);
    if (wanted.empty()) return false;
    const auto key = AsciiLower(wanted.native());
    std::error_code ec;
    std::filesystem::directory_iterator it(NativePath(folder.empty() ? std::wstring(L".") : folder), ec);
    size_t seen = 0;
    for (; !ec && it != std::filesystem::directory_iterator() && seen < kMaxFolderEntries; it.increment(ec), ++seen) {
        const auto entry = it->path().filename().native();
        if (AsciiLower(entry) == key && Take(Joined(folder, WideOf(entry)), found)) return true;
    }
    return false;
}

}  // namespace

ReferencedFile FindReferencedFile(const std::wstring& stored, const std::wstring& hostPath) {
    ReferencedFile found;
    if (stored.empty() || stored.size() > kMaxReferencedPath) return found;
    std::wstring path = stored;
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    const std::wstring folder = FolderOf(hostPath);
    if (NativePath(path).is_absolute()) {
        if (Take(path, found)) return found;
    }
    if (hostPath.empty()) return found;
    if (!NativePath(path).is_absolute() && !WindowsRooted(path)) {
        if (Take(Joined(folder, path), found)) return found;
    }
    const std::wstring name = NameOf(path);
    if (name.empty() || name == L"." || name == L"..") return found;
    if (Take(Joined(folder, name), found)) return found;
    TakeInAnyCase(folder, name, found);
    return found;
}
