// Whole conversions of DXF files, through the driver the exports use.
#include "plugin/ConversionDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;  // bottom-up BGR, padded
    // Each row is padded up to a multiple of 4 bytes: a width of 5 takes 15 bytes of pixels and a
    // stride of 16, while 800 takes 2400 and needs no padding.
    size_t Stride() const { return (size_t(width) * 3 + 3) & ~size_t(3); }
    // The bottom row is stored first, so `yTop` counts back from the last one: in an image 600
    // high, `yTop` 0 is stored row 599.
    const uint8_t* Px(int x, int yTop) const { return rows.data() + size_t(height - 1 - yTop) * Stride() + x * 3; }
    // Counts the pixels that differ from the top left one, which is taken as the background. The
    // image must have at least one pixel, as that corner is read before the loops, and the drawing
    // must leave it bare.
    long Ink() const {
        const uint8_t* bg = Px(0, 0);
        long n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += std::memcmp(Px(x, y), bg, 3) != 0;
        return n;
    }
};

// Converts; on success fills the image and returns true. `message` gets the buffer's text.
bool Convert(const std::string& path, const char* options, Image& image, std::string& message) {
    // One buffer serves both ways: the options go in, and the conversion leaves its message in the
    // same place, so the text is copied out before the result is looked at.
    char buffer[kMessageCapacity] = {0};
    std::snprintf(buffer, sizeof buffer, "%s", options);
    GlobalHandle dib = ConvertDrawing(path.c_str(), buffer, sizeof buffer, false, false);
    message = buffer;
    if (!dib) return false;
    const uint8_t* p = static_cast<const uint8_t*>(GlobalBlockLock(dib));
    int32_t w, h;
    // A DIB header holds its width at byte 4 and its height at byte 8, and the pixels follow its
    // 40 bytes.
    std::memcpy(&w, p + 4, 4);
    std::memcpy(&h, p + 8, 4);
    image.width = w;
    image.height = h;
    // The pixels are copied while the block is locked, so the image stays valid after the free
    // below.
    image.rows.assign(p + 40, p + GlobalBlockSize(dib));
    GlobalBlockUnlock(dib);
    GlobalBlockFree(dib);
    return true;
}

// A record of a plain geometry kind: its name alone on a line.
bool HasPlainGeometry(const std::string& text) {
    // The line breaks on both sides keep one name from matching inside another: POLYLINE isn't
    // found in LWPOLYLINE, nor LINE in LINETYPE.
    for (const char* kind : {"LINE", "ARC", "CIRCLE", "LWPOLYLINE", "POLYLINE"})
        for (const char* end : {"\n", "\r\n"})
            if (text.find(std::string("\n") + kind + end) != std::string::npos) return true;
    return false;
}

const std::string kSample = std::string(PV_SOURCE_DIR) + "/examples/sample.dxf";

}  // namespace

TEST(EndToEnd, SampleWithTheHostsOptions) {
    struct Case {
        const char* options;
        int width, height;  // 0: follows the aspect
        bool black;
    } cases[] = {
        {"w=800;h=600;prop=0;blackbg=1;", 800, 600, true},
        {"h=300", 0, 300, false},
        {"", 1460, 0, false},
        {"blackbg=1;w=640", 640, 0, true},
    };
    for (const Case& c : cases) {
        Image img;
        std::string message;
        ASSERT_TRUE(Convert(kSample, c.options, img, message)) << c.options << ": " << message;
        EXPECT_EQ(message, "");
        if (c.width) {
            EXPECT_EQ(img.width, c.width) << c.options;
        }
        if (c.height) {
            EXPECT_EQ(img.height, c.height) << c.options;
        }
        const uint8_t* corner = img.Px(0, 0);
        EXPECT_EQ(corner[0], c.black ? 0 : 255) << c.options;
        EXPECT_GT(img.Ink(), 1000) << c.options;
    }
}

TEST(EndToEnd, ImageBeyondTheContextIsAGenerateError) {
    Image img;
    std::string message;
    // A failed conversion returns before `img` is written, so the same image serves all three
    // calls.
    EXPECT_FALSE(Convert(kSample, "w=20000;", img, message));
    EXPECT_EQ(message, "Error generating image from DXF file!");
    EXPECT_FALSE(Convert(kSample, "w=16000;h=16384;", img, message));
    EXPECT_EQ(message, "Error generating image from DXF file!");
    // The library is ready for the next call.
    ASSERT_TRUE(Convert(kSample, "w=200;", img, message));
    EXPECT_EQ(img.width, 200);
}

TEST(EndToEnd, CorpusDrawingsConvertAndShowTheirGeometry) {
    const fs::path dir = fs::path(PV_CORPUS_DIR) / "dxf";
    // A missing directory skips the test, but an empty one fails it at the final count.
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    int converted = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string path = entry.path().string();
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        const bool binary = text.compare(0, 18, "AutoCAD Binary DXF") == 0;
        Image img;
        std::string message;
        const bool ok = Convert(path, "w=400;", img, message);
        ASSERT_TRUE(ok) << path << ": " << message;
        ++converted;
        // A binary file has no lines to search for entity names, so it must leave ink whatever it
        // holds.
        if (binary) {
            EXPECT_GT(img.Ink(), 0) << path;
            continue;
        }
        // Geometry in the entities section (model space) must leave ink.
        const size_t entities = text.find("ENTITIES");
        const size_t blocksEnd = entities == std::string::npos ? 0 : entities;
        // Text before the word, block definitions included, is left out, since a block that is
        // never inserted need not show. Without the word the section is empty and no ink is asked
        // for.
        const std::string section = entities == std::string::npos ? "" : text.substr(blocksEnd);
        if (HasPlainGeometry(section)) {
            EXPECT_GT(img.Ink(), 0) << path;
        }
    }
    EXPECT_GT(converted, 0);
}
