// The driver picks its reader by the file's content: a DWG file under a
// .dxf name, or a DXF file under a .dwg name, converts all the same.
#include "plugin/ConversionDriver.h"
#include "platform/PathText.h"
#include "tests/dwg/DwgFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty place for its files, with the process id in the directory name so that
// test processes running side by side do not share one.
class DriverContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plotvane_driver_content_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string Slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The image's bytes, or the message when there is none.
    static std::string Convert(const std::string& path, bool dwg, bool& ok) {
        // The buffer works both ways: it carries the options in, and holds the message when
        // ConvertDrawing returns null.
        char buffer[kMessageCapacity] = "w=80;";
        GlobalHandle h = ConvertDrawing(path.c_str(), buffer, sizeof buffer, dwg, false);
        ok = h != nullptr;
        if (!h) return buffer;
        // The bytes are copied while the block is locked, with the size taken from the block
        // because image data may contain zeros. The caller has to free the handle.
        const std::string bytes(static_cast<const char*>(GlobalBlockLock(h)), GlobalBlockSize(h));
        GlobalBlockUnlock(h);
        GlobalBlockFree(h);
        return bytes;
    }
    fs::path dir_;
};

std::wstring Wide(const std::string& s) {
    std::wstring w;
    PathToWide(s, w);
    return w;
}

}  // namespace

// The two images made under the right names are the references for the misnamed copies. They are
// compared byte for byte, so the output must not depend on the file's name or differ from run to
// run.
TEST_F(DriverContentTest, ContentDecidesOverTheName) {
    dwgtest::DwgFixture fx;
    const std::vector<uint8_t> built = fx.Build();
    const std::string dwgBytes(built.begin(), built.end());
    const std::string dxfBytes = Slurp(std::string(PV_SOURCE_DIR) + "/examples/sample.dxf");

    bool ok = false;
    const std::string dwgImage = Convert(Write("right.dwg", dwgBytes), true, ok);
    ASSERT_TRUE(ok) << dwgImage;
    const std::string dxfImage = Convert(Write("right.dxf", dxfBytes), false, ok);
    ASSERT_TRUE(ok) << dxfImage;

    // Named the other way round, each gives the image of its own kind.
    const std::string dwgAsDxf = Convert(Write("wrong.dxf", dwgBytes), false, ok);
    ASSERT_TRUE(ok) << dwgAsDxf;
    EXPECT_EQ(dwgAsDxf, dwgImage);
    const std::string dxfAsDwg = Convert(Write("wrong.dwg", dxfBytes), true, ok);
    ASSERT_TRUE(ok) << dxfAsDwg;
    EXPECT_EQ(dxfAsDwg, dxfImage);

    // A refused release is refused whatever the name.
    EXPECT_EQ(Convert(Write("new.dxf", "AC1040 and the rest"), false, ok),
              "DWG file version AC1040 is not supported at this moment!");
    EXPECT_FALSE(ok);
}

// Where the content is recognised, byName is the opposite of the expected answer, so a pass shows
// that the name was overruled.
TEST_F(DriverContentTest, KindByFirstBytes) {
    struct Case {
        const char* bytes;
        // Given apart from the text because a C string ends at its first zero: the first row is
        // six characters and four zeros, 10 bytes.
        size_t size;
        bool byName;
        bool expected;
    } cases[] = {
        {"AC1015\0\0\0\0", 10, false, true},
        {"AC1018", 6, false, true},
        {"  0\nSECTION\n", 12, true, false},
        {"0\r\nSECTION\r\n", 12, true, false},
        {"\xEF\xBB\xBF  0\nSECTION\n", 15, true, false},
        {"999\ncomment\n  0\nSECTION\n", 24, true, false},
        {"AutoCAD Binary DXF\r\n\x1a", 21, true, false},
        // Neither kind: the name decides.
        {"\x89PNG\r\n\x1a\n", 8, true, true},
        {"\x89PNG\r\n\x1a\n", 8, false, false},
        {"hello world\n", 12, true, true},
        {"12345678 is no group code\n", 26, true, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string path = Write("k" + std::to_string(i++), std::string(c.bytes, c.size));
        // The counter moved on when the file was named, so a failure prints the row counted from
        // 1.
        EXPECT_EQ(DwgByContent(Wide(path), c.byName), c.expected) << i;
    }
    // A file that cannot be opened has no content to judge, so the name decides here too.
    EXPECT_TRUE(DwgByContent(Wide((dir_ / "missing").string()), true));
    EXPECT_FALSE(DwgByContent(Wide((dir_ / "missing").string()), false));
}
