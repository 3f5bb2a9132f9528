// plotvane -o OUT.svg / OUT.pdf, run as a user runs it.
#ifdef PV_CLI_FILE
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the command on the sample drawing and on a broken one, and checks the exit status and the
// SVG or PDF file that is or is not left behind. SetUp makes the folder that takes the outputs and
// the stderr file, and TearDown removes it. Run overwrites the stderr file each time, so a test
// must read it before the next Run.
class CliVectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plotvane_cli_vector_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // args goes to the shell as it stands, so callers put their own quotes around paths.
    int Run(const std::string& args) {
        const std::string cmd = std::string("'") + PV_CLI_FILE + "' " + args + " >/dev/null 2>'" +
                                (dir_ / "stderr").string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

const std::string kSample = std::string(PV_SOURCE_DIR) + "/examples/sample.dxf";

}  // namespace

TEST_F(CliVectorTest, WritesSvgAndPdfByTheOutputsExtension) {
    // The upper-case extension must choose PDF just as a lower-case one does.
    const fs::path svg = dir_ / "out.svg", pdf = dir_ / "out.PDF";
    ASSERT_EQ(Run("'" + kSample + "' -o '" + svg.string() + "' --width 800"), 0) << Slurp(dir_ / "stderr");
    // A point is 1/72 inch, so the turned page is 297 / 25.4 * 72 = 841.889764 wide and 210 / 25.4
    // * 72 = 595.275591 high, the numbers looked for below.
    ASSERT_EQ(Run("'" + kSample + "' -o '" + pdf.string() + "' --page A4 --landscape"), 0) << Slurp(dir_ / "stderr");
    const std::string s = Slurp(svg), p = Slurp(pdf);
    EXPECT_NE(s.find("<svg"), std::string::npos);
    EXPECT_NE(s.find("width=\"800pt\""), std::string::npos);
    EXPECT_NE(s.find("<path"), std::string::npos);
    ASSERT_GT(p.size(), 5u);
    EXPECT_EQ(p.substr(0, 5), "%PDF-");
    // A4 turned: 297 x 210 mm.
    EXPECT_NE(p.find("/MediaBox [ 0 0 841.889764 595.275591 ]"), std::string::npos);
}

TEST_F(CliVectorTest, BadOptionsAndBadDrawingsWriteNoFile) {
    const fs::path bad = dir_ / "bad.dxf";
    std::ofstream(bad) << "0\nSECTION\n2\nENTITIES\n";  // cut short
    // OUT marks where the output path goes. A row without it would make replace throw, as find
    // then returns npos.
    struct Case {
        std::string args;
        int status;
    } cases[] = {
        {"'" + kSample + "' -o OUT --page B5", 2},
        {"'" + kSample + "' -o OUT --scale 1:0", 2},
        {"'" + kSample + "' -o OUT --scale 1:x", 2},
        {"'" + bad.string() + "' -o OUT", 8},                     // the drawing cannot be read
        {"'" + kSample + "' -o OUT --scale 1:0.0000001", 10},     // no page that large
    };
    for (Case& k : cases) {
        for (const char* ext : {".svg", ".pdf"}) {
            const fs::path out = dir_ / (std::string("out") + ext);
            // Works on a copy, because the row still needs its OUT for the second extension.
            std::string args = k.args;
            args.replace(args.find("OUT"), 3, "'" + out.string() + "'");
            EXPECT_EQ(Run(args), k.status) << args;
            EXPECT_FALSE(Slurp(dir_ / "stderr").empty()) << args;
            EXPECT_FALSE(fs::exists(out)) << args;
            // A failed run must not leave a half-written file under this name either.
            EXPECT_FALSE(fs::exists(out.string() + ".partial")) << args;
        }
    }
}
#endif
