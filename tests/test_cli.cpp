// The plotvane command, run as a user runs it.
#ifdef PV_CLI_FILE
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the built plotvane executable through the shell and judges it by its exit status, its
// printed text and the images it leaves. Each test works in a temporary folder that SetUp makes
// and TearDown removes. Run redirects both output streams to files in that folder and reads them
// back with Slurp, so each call replaces the text of the one before. Images are checked by their
// PNG header or their raw bytes.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("plotvane_cli_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Runs the command with the arguments; returns its exit status, stderr in `err`.
    int Run(const std::string& args, std::string& out, std::string& err) {
        const std::string outFile = (dir_ / "stdout").string(), errFile = (dir_ / "stderr").string();
        // Only the program and the two output files are quoted here. The arguments go in as they
        // are, for the shell to split, so callers quote their own paths.
        const std::string cmd = std::string("'") + PV_CLI_FILE + "' " + args + " >'" + outFile + "' 2>'" + errFile + "'";
        const int status = std::system(cmd.c_str());
        out = Slurp(outFile);
        err = Slurp(errFile);
        // std::system returns a wait status, from which the exit code must be extracted. A shell
        // that did not exit normally gives -1, which matches no expected status.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // Reads raw bytes, newlines and zeros included. A file that cannot be opened gives an
        // empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool PngSize(const fs::path& p, unsigned& w, unsigned& h) {
        png_image image;
        // libpng's simplified API needs the structure zeroed and its version set before the first
        // call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, p.c_str())) return false;
        w = image.width;
        h = image.height;
        // The pixels are never read, so the read state that the header call allocated has to be
        // released here.
        png_image_free(&image);
        return true;
    }
    fs::path dir_;
};

const std::string kSample = std::string(PV_SOURCE_DIR) + "/examples/sample.dxf";

}  // namespace

TEST_F(CliTest, WritesPngBesideTheInputAndBmpOnRequest) {
    const fs::path input = dir_ / "part.dxf";
    // Without -o the image goes beside the input, so the sample is copied to keep the source tree
    // unwritten.
    fs::copy_file(kSample, input);
    std::string out, err;
    ASSERT_EQ(Run("'" + input.string() + "' --width 300", out, err), 0) << err;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(PngSize(dir_ / "part.png", w, h));
    EXPECT_EQ(w, 300u);
    EXPECT_GT(h, 100u);

    const fs::path bmp = dir_ / "out.BMP";
    ASSERT_EQ(Run("'" + input.string() + "' -o '" + bmp.string() + "' --width 120 --height 50 --black", out, err), 0)
        << err;
    const std::string bytes = Slurp(bmp);
    // A 14-byte file header and a 40-byte info header make 54 bytes. Rows of 360 bytes are already
    // a multiple of four and need no padding, so 50 rows give 18054 bytes in all.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.compare(0, 2, "BM"), 0);
    EXPECT_EQ(bytes.size(), 54u + 50u * 360u);  // 120 pixels: 360 bytes a row
}

TEST_F(CliTest, OpensAndDescribesANameThatIsNoUtf8) {
    const fs::path input = dir_ / "pl\xe9n.dxf";  // Latin-1 "é"
    fs::copy_file(kSample, input);
    std::string out, err;
    ASSERT_EQ(Run("'" + input.string() + "' --width 90", out, err), 0) << err;
    unsigned w = 0, h = 0;
    ASSERT_TRUE(PngSize(dir_ / "pl\xe9n.png", w, h));
    EXPECT_EQ(w, 90u);
    EXPECT_EQ(Run("--info '" + input.string() + "'", out, err), 0) << out << err;
    EXPECT_NE(out.find("format: DXF"), std::string::npos) << out;
    EXPECT_EQ(out.find("could not be read"), std::string::npos) << out;

    const fs::path dwg = dir_ / "r\xe9v.dwg";
    // AC1021 is the version tag of an R2007 file, so the release is recognised before the rest
    // fails.
    std::ofstream(dwg, std::ios::binary) << "AC1021 and the rest";
    EXPECT_NE(Run("'" + dwg.string() + "'", out, err), 0);
    EXPECT_NE(err.find("the DWG file (R2007) is damaged or cut short"), std::string::npos) << err;
    EXPECT_NE(Run("--info '" + dwg.string() + "'", out, err), 0);
    EXPECT_NE(out.find("release: R2007"), std::string::npos) << out;
}

TEST_F(CliTest, FailuresPrintTheLibrarysMessage) {
    std::string out, err;
    // A cut-short DXF file gets the reader's message.
    const fs::path cut = dir_ / "cut.dxf";
    // The data ends after group code 10, before the coordinate that belongs to it.
    std::ofstream(cut, std::ios::binary) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n";
    EXPECT_EQ(Run("'" + cut.string() + "'", out, err), 8);
    EXPECT_NE(err.find("Error reading DXF file!"), std::string::npos) << err;

    const fs::path dwg = dir_ / "new.dwg";
    std::ofstream(dwg, std::ios::binary) << "AC1024 and the rest";
    EXPECT_EQ(Run("'" + dwg.string() + "'", out, err), 8);
    // The reader says where the file is damaged.
    EXPECT_NE(err.find("the DWG file (R2010) is damaged or cut short: the file header or the page map"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir_ / "new.png"));

    EXPECT_NE(Run("'" + kSample + "' -o '" + (dir_ / "x.gif").string() + "'", out, err), 0);
    // The sample itself reads well; the width makes the failure come later, when the image is
    // made.
    EXPECT_NE(Run("'" + kSample + "' --width 20000 -o '" + (dir_ / "big.png").string() + "'", out, err), 0);
    EXPECT_NE(err.find("Error generating image from DXF file!"), std::string::npos) << err;
    EXPECT_NE(Run("", out, err), 0);  // INPUT is required
}

TEST_F(CliTest, HelpAndVersion) {
    std::string out, err;
    EXPECT_EQ(Run("--version", out, err), 0);
    EXPECT_NE(out.find(PLOTVANE_VERSION), std::string::npos) << out;
    EXPECT_EQ(Run("--help", out, err), 0);
    EXPECT_NE(out.find("--keep-ratio"), std::string::npos) << out;
}
#endif
