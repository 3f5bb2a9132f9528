// Corpus access for the DWG tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dwgtest {

inline std::filesystem::path CorpusDwgDir() { return std::filesystem::path(PV_CORPUS_DIR) / "dwg"; }

// An unopenable path gives an empty vector, not an error.
inline std::vector<uint8_t> LoadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Input under six bytes gives the bytes there are, so an empty buffer yields "" and matches no
// version.
inline std::string VersionOf(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.begin() + (bytes.size() < 6 ? bytes.size() : 6));
}

// Every file of the DWG corpus folder, sorted by name (empty when absent).
inline std::vector<std::filesystem::path> CorpusDwgFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error_code overload a missing folder answers false instead of throwing.
    if (!std::filesystem::is_directory(CorpusDwgDir(), ec)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDwgDir(), ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes each run visit the files in the same
    // order.
    std::sort(files.begin(), files.end());
    return files;
}

inline bool IsR13ToR2000(const std::string& v) { return v == "AC1012" || v == "AC1014" || v == "AC1015"; }

}  // namespace dwgtest
