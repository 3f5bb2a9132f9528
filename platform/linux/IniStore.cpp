#include "platform/IniStore.h"

#include "platform/SystemText.h"
#include "platform/IniText.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// An INI file larger than this is not a settings file: it reads as missing
// and is never rewritten.
constexpr long kMaxIniBytes = 1 << 20;

enum class Load { Missing, Ok, TooLarge };

Load ReadWhole(const std::string& path, std::string& text) {
    text.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Load::Missing;
    Load result = Load::Ok;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (text.size() + got > size_t(kMaxIniBytes)) {
            result = Load::TooLarge;
            break;
        }
        text.append(buf, got);
    }
    if (std::ferror(f)) result = Load::Missing;
    std::fclose(f);
    if (result != Load::Ok) text.clear();
    return result;
}

bool Narrow(const std::wstring& w, std::string& s) { return WideToSystem(w, s); }

}  // namespace

std::wstring IniReadString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                           const std::wstring& defaultValue, size_t capacity) {
    std::string path, sec, k, def, text;
    if (!Narrow(defaultValue, def)) def.clear();
    if (Narrow(file, path) && Narrow(section, sec) && Narrow(key, k)) ReadWhole(path, text);
    std::string value = ini::GetString(text, sec, k, def, capacity);
    std::wstring out;
    SystemToWide(value.c_str(), out);
    // A multibyte character may have been cut by the byte limit; the wide
    // result still respects the character limit.
    if (capacity == 0) return std::wstring();
    if (out.size() > capacity - 1) out.resize(capacity - 1);
    return out;
}

bool IniWriteString(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                    const std::wstring& value) {
    std::string path, sec, k, v, text;
    if (!Narrow(file, path) || !Narrow(section, sec) || !Narrow(key, k) || !Narrow(value, v)) return false;
    if (path.empty() || ReadWhole(path, text) == Load::TooLarge) return false;
    // The file is replaced by a rename, which a read-only file would not
    // stop: an existing file must be writable itself, as on Windows.
    if (access(path.c_str(), W_OK) != 0 && errno != ENOENT) return false;
    std::string updated = ini::SetString(text, sec, k, v);
    // Written beside the file and renamed over it, so a failed write never
    // leaves half a file behind.
    std::string temp = path + ".pvtmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(updated.data(), 1, updated.size(), f) == updated.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
