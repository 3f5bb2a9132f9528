// Real drawings: every R13 to R2004 file of the corpus converts and gives an
// image with ink; every other file is refused with its message.
#include "drawing/DrawingDatabase.h"
#include "dwg/DwgReader.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Version(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    char v[7] = {};
    in.read(v, 6);
    return v;
}

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::string(PV_CORPUS_DIR) + "/dwg", ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool Readable(const std::string& v) {
    return v == "AC1012" || v == "AC1014" || v == "AC1015" || v == "AC1018";
}

// Pixels that differ from the white background.
size_t Ink(const Bitmap& b) {
    size_t n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint8_t* p = b.PixelFromTop(x, y);
            if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++n;
        }
    return n;
}

}  // namespace

TEST(DwgCorpusImages, ReadableReleasesConvertToAnImageWithInk) {
    const auto files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "corpus not present";
    int converted = 0;
    for (const auto& f : files) {
        if (!Readable(Version(f))) continue;
        SCOPED_TRACE(f.filename().string());
        Drawing().ResetDrawing(true, false);
        char message[256] = {};
        ASSERT_TRUE(ReadDwgFile(f.wstring(), message, sizeof message)) << message;
        EXPECT_FALSE(Drawing().entities.empty());
        auto bmp = RenderDrawing(400, 400, true);
        ASSERT_TRUE(bmp);
        EXPECT_GT(Ink(*bmp), 100u);
        ++converted;
    }
    EXPECT_GE(converted, 30);
}

TEST(DwgCorpusImages, OtherFilesAreRefusedWithTheirMessage) {
    const auto files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "corpus not present";
    for (const auto& f : files) {
        const std::string v = Version(f);
        if (Readable(v)) continue;
        SCOPED_TRACE(f.filename().string());
        Drawing().ResetDrawing(true, false);
        char message[256] = {};
        EXPECT_FALSE(ReadDwgFile(f.wstring(), message, sizeof message));
        const char* expected = v == "AC1021" ? "DWG file version R2007 is not supported at this moment!"
                               : v == "AC1024" ? "DWG file version R2010 is not supported at this moment!"
                               : "DWG file versions <R13 are not supported at this moment!";
        EXPECT_STREQ(message, expected);
    }
}
