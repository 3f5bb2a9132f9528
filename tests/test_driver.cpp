#include "plugin/ConversionDriver.h"
#include "tests/dwg/DwgFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id in the directory name keeps test processes running at the same time apart. Within
// one process the tests reuse the name in turn, so TearDown has to empty it.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plotvane_driver_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a failed cleanup
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Creates missing parent directories, so the name may contain a nested path. The stream is a
    // temporary that closes at the end of its statement, so the bytes are on disk before the path
    // is returned.
    std::string Write(const fs::path& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Runs a conversion; returns the message left in the buffer.
    std::string Convert(const std::string& path, bool dwg, const char* options = "") {
        char buffer[kMessageCapacity] = {0};
        std::snprintf(buffer, sizeof buffer, "%s", options);
        GlobalHandle h = ConvertDrawing(path.c_str(), buffer, sizeof buffer, dwg, false);
        EXPECT_EQ(h, nullptr);
        // Reached only when the expectation above has failed; the image is still freed.
        if (h) GlobalBlockFree(h);
        return buffer;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(DriverTest, UnreadableDxfPaths) {
    const std::string missing = (dir_ / "missing.dxf").string();
    EXPECT_EQ(Convert(missing, false), "Error reading DXF file!");
    // The options are in the buffer when the call starts, so this also checks that the message
    // replaces them.
    EXPECT_EQ(Convert(dir_.string(), false, "w=100;"), "Error reading DXF file!");
    EXPECT_EQ(Convert("", false), "Error reading DXF file!");
}

TEST_F(DriverTest, DwgReleasesByTheirFirstBytes) {
    struct Case {
        const char* head;
        const char* message;
    } cases[] = {
        // A release that is read, damaged: the read error, not a refused release.
        {"AC1021 rest of file", "Error reading DWG file!"},
        {"AC1024\x00\x00\x00", "Error reading DWG file!"},
        {"AC1027 and more", "Error reading DWG file!"},
        {"AC1032 and more", "Error reading DWG file!"},
        {"------ and more", "DWG file version R2013 is not supported at this moment!"},
        {"AC1009 an R12 file", "DWG file versions <R13 are not supported at this moment!"},
        {"AC1003", "DWG file versions <R13 are not supported at this moment!"},
        {"AC1040 a later release", "DWG file version AC1040 is not supported at this moment!"},
        {"AC402b", "DWG file version AC402b is not supported at this moment!"},
        // Files that are no drawing say what they look like, whatever the function.
        {"\x89PNG\r\n\x1a\n", "Not a DXF or DWG file: it looks like a PNG image"},
        // DXF content goes to the DXF reader, whatever the name (this one is cut short).
        {"0\nSECTION\n2\nHEADER\n", "Error reading DXF file!"},
        {"AC10", "Not a DXF or DWG file: it looks like a text file"},  // shorter than six bytes
        {"", "Not a DXF or DWG file: it looks like an empty file"},
        {"AC1012", "Error reading DWG file!"},
        {"AC1015 not really", "Error reading DWG file!"},
        {"AC1018", "Error reading DWG file!"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string path = Write("f" + std::to_string(i++) + ".dwg", c.head);
        EXPECT_EQ(Convert(path, true), c.message) << c.head;
    }
}

TEST_F(DriverTest, UnreadableDwgPaths) {
    // A file that cannot be looked at is no release refused: the read error.
    const char* refused = "Error reading DWG file!";
    EXPECT_EQ(Convert((dir_ / "missing.dwg").string(), true), refused);
    EXPECT_EQ(Convert(dir_.string(), true), refused);
    EXPECT_EQ(Convert("", true), refused);
    EXPECT_EQ(Convert("bad\xff\xfe.dwg", true), refused);  // a missing file whose name is no UTF-8
}

TEST_F(DriverTest, LongAndNonAsciiPathsAreHeld) {
    // More than 255 characters: the whole path reaches the reader.
    fs::path deep;
    for (int i = 0; i < 6; ++i) deep /= std::string(60, char('a' + i));
    const std::string longPath = Write(deep / "drawing.dwg", "AC1009");
    ASSERT_GT(longPath.size(), 300u);
    EXPECT_EQ(Convert(longPath, true), "DWG file versions <R13 are not supported at this moment!");

    const std::string accented = Write("pl\xc3\xa4n \xe2\x82\xac.dwg", "AC1040");
    EXPECT_EQ(Convert(accented, true), "DWG file version AC1040 is not supported at this moment!");
}

// Names written in Latin-1 (byte 0xE9 is "é" there, and no UTF-8) open like any other.
TEST_F(DriverTest, NamesThatAreNoUtf8Open) {
    const std::string dxf = (dir_ / "pl\xe9n.dxf").string();
    fs::copy_file(std::string(PV_SOURCE_DIR) + "/examples/sample.dxf", dxf);
    char buffer[kMessageCapacity] = "w=64;";
    GlobalHandle image = ConvertDrawing(dxf.c_str(), buffer, sizeof buffer, false, false);
    EXPECT_NE(image, nullptr) << buffer;
    if (image) GlobalBlockFree(image);

    // The DWG reader reaches the file's bytes: its release is recognised.
    EXPECT_EQ(Convert(Write("r\xe9v.dwg", "AC1040"), true), "DWG file version AC1040 is not supported at this moment!");
    dwgtest::DwgFixture fx;
    const std::vector<uint8_t> bytes = fx.Build();
    const std::string dwg = Write("d\xe9tail.dwg", std::string(bytes.begin(), bytes.end()));
    std::snprintf(buffer, sizeof buffer, "w=64;");
    image = ConvertDrawing(dwg.c_str(), buffer, sizeof buffer, true, false);
    EXPECT_NE(image, nullptr) << buffer;
    if (image) GlobalBlockFree(image);
}

TEST_F(DriverTest, MessageFitsASmallBuffer) {
    const std::string path = Write("r.dwg", "AC1009");
    char buffer[8] = "w=1;";
    EXPECT_EQ(ConvertDrawing(path.c_str(), buffer, sizeof buffer, true, false), nullptr);
    EXPECT_STREQ(buffer, "DWG fil");
    EXPECT_EQ(ConvertDrawing(path.c_str(), nullptr, 0, true, false), nullptr);
}
