// Running the plotvane command as a user runs it, for the command's tests:
// a folder of the test's own, the command run in it, PNG decoding.
#pragma once
#ifdef PV_CLI_FILE
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace clitest {

namespace fs = std::filesystem;

// Run changes folder before the command starts, so a relative path here would be looked up in the
// test's folder.
inline const std::string kSample = std::string(PV_SOURCE_DIR) + "/examples/sample.dxf";

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, the
// same as an empty file.
inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Png {
    unsigned width = 0, height = 0;
    bool alpha = false;
    std::vector<uint8_t> rgba;  // always RGBA
};

inline bool ReadPng(const std::string& bytes, Png& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // Read before the next line replaces the file's own format with the one asked for; afterwards
    // the alpha flag would be set for any picture.
    png.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    png.width = image.width;
    png.height = image.height;
    png.rgba.resize(PNG_IMAGE_SIZE(image));
    // The row stride of 0 means tightly packed rows. If decoding fails here, the size and alpha
    // flag are already filled in, so callers must go by the result.
    const bool ok = png_image_finish_read(&image, nullptr, png.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

class CliHarness : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart; a folder left behind
        // under the same name is emptied first.
        dir_ = fs::temp_directory_path() / (std::string("plotvane_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        fs::remove_all(dir_, ec);
    }
    // Runs the command in the test's folder; returns its exit status.
    int Run(const std::string& args, std::string& out, std::string& err, const std::string& stdinFile = "") {
        const std::string outFile = (dir_ / "stdout").string(), errFile = (dir_ / "stderr").string();
        // `args` enters the shell line as it stands, so callers quote what needs quoting. Both
        // output files lie in the test's folder and are overwritten by the next run.
        std::string cmd = "cd '" + dir_.string() + "' && " + wrapper_ + " '" + std::string(PV_CLI_FILE) + "' " + args + " >'" + outFile +
                          "' 2>'" + errFile + "'";
        if (!stdinFile.empty()) cmd += " <'" + stdinFile + "'";
        const int status = std::system(cmd.c_str());
        out = Slurp(outFile);
        err = Slurp(errFile);
        // The status is the shell's: a program killed by a signal may show as 128 plus the
        // signal's number, and -1 means the shell itself did not exit normally or could not be
        // started.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a command reads it.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        // Stepping on by one character counts overlapping matches too: "aa" is found twice in
        // "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    fs::path dir_;
    std::string wrapper_;  // a command the program runs under (setpriv ...), or ""
};

inline const char kEmptyDxf[] = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
// Two squares on layers A (red) and B (blue).
inline const char kLayersDxf[] =
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"
    "  0\nLAYER\n  2\nA\n 70\n0\n 62\n1\n  0\nLAYER\n  2\nB\n 70\n0\n 62\n5\n  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLWPOLYLINE\n  8\nA\n 90\n4\n 70\n1\n 10\n0\n 20\n0\n 10\n40\n 20\n0\n 10\n40\n 20\n40\n 10\n0\n 20\n40\n"
    "  0\nLWPOLYLINE\n  8\nB\n 90\n4\n 70\n1\n 10\n60\n 20\n0\n 10\n100\n 20\n0\n 10\n100\n 20\n40\n 10\n60\n 20\n40\n"
    "  0\nENDSEC\n  0\nEOF\n";

// Counts exact, fully opaque matches, so pixels blended at a line's edge are left out.
inline size_t CountColour(const Png& p, uint8_t r, uint8_t g, uint8_t b) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        n += p.rgba[i] == r && p.rgba[i + 1] == g && p.rgba[i + 2] == b && p.rgba[i + 3] == 255;
    return n;
}


}  // namespace clitest
#endif
