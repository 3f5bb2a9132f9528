/*
 * Keeps one day number in a small text file behind the NoticeKey interface. OpenNoticeKey gives a
 * key just when the folder already exists, while CreateVolatileNoticeKey makes the folder first;
 * both build the same FileNoticeKey on the path from ConfigFolder. The key opens and closes the
 * file within each call, so nothing is cached between reads and writes.
 */
#include "platform/NoticeStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>

// DDCValue lives in $XDG_CONFIG_HOME/plotvane/DDCValue (default
// ~/.config/plotvane/DDCValue) as a decimal number. The folder stands for the
// registry key. A Linux configuration folder has no volatile form: the file
// stays after the session ends.
namespace {

std::string ConfigFolder() {
    // A relative or empty value is passed over and HOME is tried next. An empty result means there
    // is no usable place, which both openers turn into a null key.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/plotvane";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/plotvane";
    return std::string();
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    // Each prefix is made in turn: "/a/b" gives "/a" at i = 2 and "/a/b" at i = 4. Starting at 1
    // keeps the leading slash from giving an empty part.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what mkdir reports for a plain file, so the end result must be checked to be
    // a folder.
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class FileNoticeKey : public NoticeKey {
public:
    explicit FileNoticeKey(std::string folder) : file_(std::move(folder) + "/DDCValue") {}

    bool ReadDay(uint32_t& day) override {
        FILE* f = std::fopen(file_.c_str(), "rb");
        if (!f) return false;
        char buf[16] = {};
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        uint64_t value = 0;
        size_t i = 0;
        for (; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) {
            value = value * 10 + uint64_t(buf[i] - '0');
            // Tested after each digit, so the value is below 2^32 before the next multiplication
            // and 64 bits cannot overflow.
            if (value > 0xFFFFFFFFull) return false;
        }
        if (i == 0) return false;
        while (i < n && (buf[i] == '\n' || buf[i] == '\r')) ++i;
        // Just line ends may follow the digits: "12\n" reads as 12, "12x" fails and leaves `day`
        // untouched.
        if (i != n) return false;
        day = uint32_t(value);
        return true;
    }

    bool WriteDay(uint32_t day) override {
        FILE* f = std::fopen(file_.c_str(), "wb");
        if (!f) return false;
        bool ok = std::fprintf(f, "%u\n", unsigned(day)) > 0;
        // The close comes first so that it also runs after a failed print; it flushes the buffer,
        // so a full disk may show up here.
        return (std::fclose(f) == 0) && ok;
    }

private:
    std::string file_;
};

}  // namespace

std::unique_ptr<NoticeKey> OpenNoticeKey() {
    std::string folder = ConfigFolder();
    struct stat st{};
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    return std::make_unique<FileNoticeKey>(folder);
}

std::unique_ptr<NoticeKey> CreateVolatileNoticeKey() {
    std::string folder = ConfigFolder();
    if (!MakeFolder(folder)) return nullptr;
    return std::make_unique<FileNoticeKey>(folder);
}

int LocalDayOfMonth() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 1;
    return local.tm_mday;
}
