// plotvane --layout, run as a user runs it.
#ifdef PV_CLI_FILE
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the command line program through the shell on a copy of sheets.dxf in a temporary
// directory. Without -o the images land beside the input, so the copy keeps them out of the source
// tree.
class CliLayout : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plotvane_cli_layout_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // copy_file throws when its target exists, so this relies on TearDown having removed the
        // previous test's directory. The process id in the name keeps test processes that run side
        // by side apart.
        fs::copy_file(std::string(PV_SOURCE_DIR) + "/tests/layouts/sheets.dxf", dir_ / "sheets.dxf");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // args goes into the command unquoted, so callers quote paths and names with spaces
    // themselves. Each run overwrites stdout and stderr, which must be read before the next. The
    // result is the exit code, or -1 when the command did not end normally, a value no test
    // expects.
    int Run(const std::string& args) {
        const std::string cmd = std::string("'") + PV_CLI_FILE + "' " + args + " >'" + (dir_ / "stdout").string() +
                                "' 2>'" + (dir_ / "stderr").string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that cannot be opened gives an empty string, so the image tests check the size before
    // they index into the bytes.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string In() const { return "'" + (dir_ / "sheets.dxf").string() + "'"; }
    fs::path dir_;
};

}  // namespace

TEST_F(CliLayout, AllWritesOneImagePerLayoutModelFirst) {
    ASSERT_EQ(Run(In() + " --layout all --width 300"), 0) << Slurp(dir_ / "stderr");
    for (const char* name : {"sheets-Model.png", "sheets-Sheet A.png", "sheets-Sheet B.png"})
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    // With all, the layout's name is added to the file's stem, so the plain name must not appear.
    EXPECT_FALSE(fs::exists(dir_ / "sheets.png"));
}

TEST_F(CliLayout, AllIntoAPdfIsOnePagePerLayoutEachSizedByItsPaper) {
    const fs::path pdf = dir_ / "all.pdf";
    ASSERT_EQ(Run(In() + " --layout all -o '" + pdf.string() + "'"), 0) << Slurp(dir_ / "stderr");
    const std::string p = Slurp(pdf);
    std::vector<std::string> boxes;
    // Collects the boxes in file order, each from its key to the closing bracket, so the page
    // dictionaries must be stored uncompressed and in page order.
    for (size_t at = p.find("/MediaBox"); at != std::string::npos; at = p.find("/MediaBox", at + 1))
        boxes.push_back(p.substr(at, p.find(']', at) - at + 1));
    ASSERT_EQ(boxes.size(), 3u);  // model space, Sheet A, Sheet B in tab order
    // A length in points is millimetres / 25.4 * 72: 297 mm gives 841.9 and 210 mm gives 595.3.
    EXPECT_EQ(boxes[1], "/MediaBox [ 0 0 842 595 ]");  // A4 turned, in points
    EXPECT_EQ(boxes[2], "/MediaBox [ 0 0 595 841 ]");
    EXPECT_FALSE(fs::exists(dir_ / "all-Sheet A.pdf"));
}

TEST_F(CliLayout, OneLayoutByNameInAnyCase) {
    const fs::path out = dir_ / "b.png";
    ASSERT_EQ(Run(In() + " --layout 'sheet b' -o '" + out.string() + "'"), 0) << Slurp(dir_ / "stderr");
    // Sheet B is A4 upright: taller than wide (1460 x 2064 by default).
    const std::string png = Slurp(out);
    ASSERT_GT(png.size(), 24u);
    // A PNG holds its width at byte 16 and its height at byte 20, most significant byte first. The
    // cast to uint8_t comes before the widening because char may be signed: 1460 ends in the byte
    // B4, which would otherwise become FFFFFFB4.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1460u);
    EXPECT_EQ(be32(20), 2064u);
}

TEST_F(CliLayout, AnUnknownNameExits2AndListsTheLayouts) {
    EXPECT_EQ(Run(In() + " --layout Nope"), 2);
    const std::string err = Slurp(dir_ / "stderr");
    EXPECT_NE(err.find("Nope"), std::string::npos);
    EXPECT_NE(err.find("Model, Sheet A, Sheet B"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "sheets.png"));
}
TEST_F(CliLayout, MonochromeSheetsAreBlackOnWhite) {
    const fs::path out = dir_ / "mono.bmp";
    ASSERT_EQ(Run(In() + " --layout 'Sheet A' --colors mono --width 600 -o '" + out.string() + "'"), 0)
        << Slurp(dir_ / "stderr");
    const std::string bmp = Slurp(out);
    ASSERT_GT(bmp.size(), 54u);
    // A BMP gives the start of its pixels at byte 10, least significant byte first; the two low
    // bytes do for an offset below 65536.
    const uint32_t offset = uint32_t(uint8_t(bmp[10])) | uint32_t(uint8_t(bmp[11])) << 8;
    size_t black = 0, other = 0;
    // Pixels are three bytes, blue first. Stepping straight across rows works because 600 * 3 =
    // 1800 is a multiple of 4; at a width of 601, padding would shift the colours of the next row.
    for (size_t i = offset; i + 2 < bmp.size(); i += 3) {
        const uint8_t b = uint8_t(bmp[i]), g = uint8_t(bmp[i + 1]), r = uint8_t(bmp[i + 2]);
        if (r == 0 && g == 0 && b == 0) ++black;
        else if (!(r == 255 && g == 255 && b == 255)) ++other;
    }
    EXPECT_GT(black, 500u);  // the coloured square, cross and outlines, all black
    // Row padding bytes aside (600 px rows need none), nothing else.
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(Run(In() + " --colors purple"), 2);
}

TEST_F(CliLayout, InfoListsTheLayouts) {
    ASSERT_EQ(Run("--info " + In()), 0);
    const std::string text = Slurp(dir_ / "stdout");
    EXPECT_NE(text.find("layouts: 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Sheet A                  tab 3, paper 297x210 mm, 3 entities, 2 viewports"), std::string::npos)
        << text;
    ASSERT_EQ(Run("--info --json " + In()), 0);
    const std::string json = Slurp(dir_ / "stdout");
    // The match ends after the viewport count, so more fields may follow, but the order and
    // spacing up to there are fixed.
    EXPECT_NE(json.find("{\"name\": \"Sheet B\", \"tab_order\": 4, \"model\": false, \"paper\": {\"width\": 210, "
                        "\"height\": 297, \"units\": \"mm\"}, \"entities\": 3, \"viewports\": 1"),
              std::string::npos)
        << json;
}
#endif
