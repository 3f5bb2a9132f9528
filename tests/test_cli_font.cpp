// The plotvane command without a font: the image of everything else, and a
// note on stderr.
#ifdef PV_CLI_FILE
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the command through the shell on a small drawing, with PLOTVANE_FONT naming the font, and
// checks the exit status, the image and the text on stderr. RunWithFont sends stderr to a file
// beside the output, so that folder must exist before the call, and reads the file back into err.
// The test calls it twice on one input, first with a path that names no font, then with the path
// of a Liberation font, where the note must be absent.
int RunWithFont(const std::string& font, const fs::path& input, const fs::path& output, std::string& err) {
    const fs::path errFile = output.parent_path() / "stderr";
    const std::string cmd = "PLOTVANE_FONT='" + font + "' '" + PV_CLI_FILE + "' '" + input.string() + "' -o '" +
                            output.string() + "' 2>'" + errFile.string() + "'";
    const int status = std::system(cmd.c_str());
    std::ifstream in(errFile, std::ios::binary);
    err.assign(std::istreambuf_iterator<char>(in), {});
    // No exit status is negative, so a shell that did not end normally cannot match the expected
    // 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(CliFont, MissingFontStillGivesTheImageAndSaysSo) {
    const fs::path dir = fs::temp_directory_path() / ("plotvane_cli_font_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path input = dir / "text.dxf";
    std::ofstream(input) << "  0\nSECTION\n  2\nENTITIES\n"
                            "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n100\n 21\n50\n"
                            "  0\nTEXT\n  8\n0\n 10\n10\n 20\n10\n 40\n5\n  1\nLabel\n"
                            "  0\nENDSEC\n  0\nEOF\n";
    std::string err;
    EXPECT_EQ(RunWithFont("/nonexistent/font.ttf", input, dir / "nofont.png", err), 0);
    EXPECT_NE(err.find("no font found"), std::string::npos) << err;
    // file_size throws when there is no image, which fails the test as well.
    EXPECT_GT(fs::file_size(dir / "nofont.png"), 0u);

    EXPECT_EQ(RunWithFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", input,
                          dir / "font.png", err),
              0);
    EXPECT_EQ(err.find("no font found"), std::string::npos) << err;
    // With an error code, a failed clean-up does not throw after the checks are done.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
#endif
