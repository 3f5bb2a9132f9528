// Decoding speed of the DWG reader: the largest R2000 drawing of the corpus
// (or the file given as argument), objects only, from a buffer in memory.
#include "dwg/DwgFileReader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Reads the whole file up front so that disk time stays out of the measurement. A file that cannot
// be opened gives an empty buffer, not an error.
static std::vector<uint8_t> Load(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int main(int argc, char** argv) {
    fs::path path;
    if (argc > 1) {
        path = argv[1];
    } else {
        // The corpus is located from this source file's path as the compiler was given it.
        const fs::path dir = fs::path(__FILE__).parent_path() / ".." / ".." / "shared" / "corpus" / "dwg";
        std::error_code ec;
        uintmax_t largest = 0;
        // With ec, a missing directory yields no entries instead of throwing, and the empty path
        // is reported below.
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            // The seventh byte stays zero and ends the string; a file shorter than six bytes
            // leaves more zeros and fails the comparison.
            char version[7] = {};
            in.read(version, 6);
            if (std::string(version) == "AC1015" && e.file_size() > largest) {
                largest = e.file_size();
                path = e.path();
            }
        }
        if (path.empty()) {
            std::fprintf(stderr, "no R2000 drawing in %s\n", dir.string().c_str());
            return 1;
        }
    }
    const std::vector<uint8_t> bytes = Load(path);
    size_t objects = 0;
    std::vector<double> ms;
    for (int round = 0; round < 30; ++round) {
        // Each round decodes into a fresh object, built before the clock starts and destroyed
        // after it stops, so neither is timed.
        DwgFile file;
        const auto start = std::chrono::steady_clock::now();
        const int result = ReadDwgBuffer(bytes.data(), bytes.size(), file);
        const auto end = std::chrono::steady_clock::now();
        if (result != 0) {
            std::fprintf(stderr, "%s: read failed\n", path.string().c_str());
            return 1;
        }
        objects = file.objects.size();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 30 rounds this is element 15 of the sorted times, the upper of the two middle values.
    const double median = ms[ms.size() / 2];
    std::printf("%s: %zu bytes, %zu objects\n", path.filename().string().c_str(), bytes.size(), objects);
    std::printf("decode: median %.2f ms, best %.2f ms, %.0f objects/s (limit 50 ms: %s)\n", median, ms.front(),
                objects / (median / 1000.0), median < 50.0 ? "met" : "MISSED");
    // Exit codes: 0 within the limit, 1 when there is no drawing or it cannot be read, 2 when
    // decoding is too slow.
    return median < 50.0 ? 0 : 2;
}
