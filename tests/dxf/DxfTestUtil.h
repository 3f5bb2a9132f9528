// Helpers of the DXF reader tests: small files written to a temporary folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace dxftest {

// The temporary folder of this test process; it goes, with every file
// written into it, when the process ends.
class TempFolder {
public:
    TempFolder() : path_(std::filesystem::temp_directory_path() / ("pv_dxf_tests_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::filesystem::path TempDir() {
    static TempFolder folder;
    return folder.Path();
}

// Writes bytes to a file in the temporary folder and returns its path.
inline std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    auto p = TempDir() / name;
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return p;
}

// Groups given as code/value pairs, one line each, LF line ends.
inline std::string Groups(std::initializer_list<std::pair<int, std::string>> groups) {
    std::string s;
    for (const auto& g : groups) {
        s += std::to_string(g.first);
        s += '\n';
        s += g.second;
        s += '\n';
    }
    return s;
}

inline std::string Section(const std::string& name, const std::string& body) {
    return "  0\nSECTION\n  2\n" + name + "\n" + body + "  0\nENDSEC\n";
}

inline std::string Dxf(const std::string& sections) { return sections + "  0\nEOF\n"; }

}  // namespace dxftest
