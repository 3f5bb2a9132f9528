// A drawing the work budget cuts short: the image is still made, the
// command says so once on stderr and exits 0, and --info names the entities
// cut; a spline no curve fits is listed as not drawn.
#ifdef PV_CLI_FILE
#include "bench/HostileDrawings.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// It ends in a newline, so the exact comparison with stderr below also shows that nothing else was
// printed there.
const char kWarning[] = "plotvane: drawn in part: the drawing needs more work than the budget allows\n";

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the command through the shell and waits for it. The arguments go into the line unquoted, so
// a caller quotes its paths itself, as Path does. Both capture files lie in `dir` and are
// overwritten by the next call.
Outcome Command(const std::string& arguments, const fs::path& dir) {
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const std::string cmd = std::string("'") + PV_CLI_FILE + "' " + arguments + " >'" + out.string() + "' 2>'" +
                            err.string() + "'";
    const int status = std::system(cmd.c_str());
    Outcome r;
    // Only a normal exit has an exit code; a run ended by a signal becomes -1, which no test can
    // take for success.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream o(out, std::ios::binary), e(err, std::ios::binary);
    r.out.assign(std::istreambuf_iterator<char>(o), {});
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class CliBudget : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        dir = fs::temp_directory_path() / ("plotvane_cli_budget_" + std::to_string(getpid()));
        fs::create_directories(dir);
        // Each stream is a temporary, closed at the end of its statement, so the file is complete
        // before a command reads it.
        std::ofstream(dir / "minsert.dxf") << hostile::MInsertOfLine();
        std::ofstream(dir / "minsert2.dxf") << hostile::MInsertOfLine();
        std::ofstream(dir / "spline.dxf") << hostile::Degree1000Spline();
    }
    void TearDown() override {
        std::error_code ec;
        // The error code overload reports a failed removal without throwing, so cleaning up cannot
        // fail a test.
        fs::remove_all(dir, ec);
    }
    // Quoted for the shell; checks on the file system use `dir / name` instead, where the quotes
    // would become part of the name.
    std::string Path(const char* name) const { return "'" + (dir / name).string() + "'"; }
    fs::path dir;
};

TEST_F(CliBudget, ACutDrawingIsWrittenAndSaidOnce) {
    const Outcome r = Command(Path("minsert.dxf") + " -o " + Path("minsert.png"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, kWarning);
    EXPECT_GT(fs::file_size(dir / "minsert.png"), 0u);

    // Twice in one batch: still one line.
    const Outcome batch = Command(Path("minsert.dxf") + " " + Path("minsert2.dxf") + " -o " + Path("out/"), dir);
    EXPECT_EQ(batch.status, 0) << batch.err;
    // Both inputs are cut, so a warning given per drawing would count 2 here.
    EXPECT_EQ(Count(batch.err, kWarning), 1u) << batch.err;

    // A drawing drawn whole says nothing of the kind.
    const Outcome whole = Command(Path("spline.dxf") + " -o " + Path("spline.png"), dir);
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.err.find("drawn in part"), std::string::npos) << whole.err;
}

TEST_F(CliBudget, InfoNamesWhatWasCutAndWhatWasNotDrawn) {
    const Outcome text = Command("--info " + Path("minsert.dxf"), dir);
    EXPECT_EQ(text.status, 0) << text.err;
    // The text is matched with its column padding and line breaks, so a change in the layout of
    // --info fails here as well.
    EXPECT_NE(text.out.find("drawn in part: \n  INSERT                   1\n"), std::string::npos) << text.out;
    const Outcome json = Command("--info --json " + Path("minsert.dxf"), dir);
    EXPECT_NE(json.out.find("\"drawn_in_part\": {\n    \"INSERT\": 1\n  }"), std::string::npos) << json.out;

    const Outcome spline = Command("--info " + Path("spline.dxf"), dir);
    // A spline that cannot be evaluated belongs to another list than a cut entity: this list stays
    // empty, written "nothing" in the text and {} in the JSON.
    EXPECT_NE(spline.out.find("drawn in part: nothing\n"), std::string::npos) << spline.out;
    EXPECT_NE(spline.out.find("SPLINE (cannot be evaluated) 1"), std::string::npos) << spline.out;
    const Outcome splineJson = Command("--info --json " + Path("spline.dxf"), dir);
    EXPECT_NE(splineJson.out.find("\"SPLINE (cannot be evaluated)\": 1"), std::string::npos) << splineJson.out;
    EXPECT_NE(splineJson.out.find("\"drawn_in_part\": {}"), std::string::npos) << splineJson.out;
}

}  // namespace
#endif
