// The plotvane command without a font: the image of everything else, and a
// note on stderr; --font, --font-map and the text styles of --info.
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

// Sets PLOTVANE_FONT in front of the command, so it holds for this one run and the test's own
// environment stays as it was. Returns the exit code, or -1 without a normal exit, and replaces
// `err` with what the command wrote to stderr. The directory of `output` must exist, since the
// capture file goes there.
int RunWithFont(const std::string& font, const fs::path& input, const fs::path& output, std::string& err) {
    const fs::path errFile = output.parent_path() / "stderr";
    const std::string cmd = "PLOTVANE_FONT='" + font + "' '" + PV_CLI_FILE + "' '" + input.string() + "' -o '" +
                            output.string() + "' 2>'" + errFile.string() + "'";
    const int status = std::system(cmd.c_str());
    std::ifstream in(errFile, std::ios::binary);
    err.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the command with these arguments; its standard output in `out`.
int RunCli(const std::string& args, std::string& out) {
    const fs::path file = fs::temp_directory_path() / ("plotvane_cli_font_out_" + std::to_string(getpid()));
    // stdout is redirected first and stderr then joined to it, so `out` holds the error messages
    // too; the tests of bad options look for them there.
    const std::string cmd = "'" + std::string(PV_CLI_FILE) + "' " + args + " >'" + file.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(file, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
    std::error_code ec;
    // The text is already in `out`. Calls in one process share this file name, so they must follow
    // one another.
    fs::remove(file, ec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two text styles, but the only TEXT uses SHX. Replacing romans.shx therefore changes the picture,
// while times.ttf shows only in the list of styles. A DXF file is pairs of lines, a group code and
// its value: the blank line after each code 4 is an empty value, and without it all later pairs
// would shift.
const char* const kStyledDrawing =
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nSTYLE\n 70\n2\n"
    "  0\nSTYLE\n  2\nSHX\n 70\n0\n 40\n0\n 41\n1\n 50\n0\n  3\nromans.shx\n  4\n\n"
    "  0\nSTYLE\n  2\nSERIF\n 70\n0\n 40\n0\n 41\n1\n 50\n0\n  3\ntimes.ttf\n  4\n\n"
    "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
    "  0\nTEXT\n  8\n0\n  7\nSHX\n 10\n10\n 20\n10\n 40\n5\n  1\nLabel\n"
    "  0\nENDSEC\n  0\nEOF\n";

}  // namespace

TEST(CliFont, InfoListsTheStylesWithTheirFacesAndTheFontMapReplacesThem) {
    const fs::path dir = fs::temp_directory_path() / ("plotvane_cli_fontmap_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path input = dir / "styles.dxf";
    std::ofstream(input) << kStyledDrawing;
    std::string out;
    ASSERT_EQ(RunCli("--info '" + input.string() + "'", out), 0) << out;
    EXPECT_NE(out.find("text styles: 2"), std::string::npos) << out;
    // No font file is named for this style: an .shx name is answered with a built-in kind of face,
    // a .ttf name with a TrueType family.
    EXPECT_NE(out.find("romans.shx: single-stroke rowmans"), std::string::npos) << out;
    EXPECT_NE(out.find("times.ttf: Liberation Serif"), std::string::npos) << out;
    ASSERT_EQ(RunCli("--info --json '" + input.string() + "'", out), 0) << out;
    EXPECT_NE(out.find("\"text_styles\": ["), std::string::npos) << out;
    EXPECT_NE(out.find("\"face\": \"single-stroke rowmans\""), std::string::npos) << out;

    const fs::path map = dir / "fonts.map";
    // The map covers the forms an entry may take: a comment line, spaces around the equals sign or
    // none, and a name with or without its extension, as "times" must match times.ttf. It also
    // swaps in both directions, a stroke font for a TrueType face and the reverse.
    std::ofstream(map) << "# stroke texts in a TrueType face\nromans.shx = arialbd.ttf\ntimes=rowmand\n";
    ASSERT_EQ(RunCli("--font-map '" + map.string() + "' --info '" + input.string() + "'", out), 0) << out;
    // The replacement is itself resolved to a face: arialbd.ttf is listed as Liberation Sans Bold.
    EXPECT_NE(out.find("romans.shx: Liberation Sans Bold"), std::string::npos) << out;
    EXPECT_NE(out.find("times.ttf: single-stroke rowmand"), std::string::npos) << out;
    // The map changes the image.
    ASSERT_EQ(RunCli("'" + input.string() + "' -o '" + (dir / "a.png").string() + "'", out), 0) << out;
    ASSERT_EQ(RunCli("--font-map '" + map.string() + "' '" + input.string() + "' -o '" + (dir / "b.png").string() + "'",
                  out),
              0)
        << out;
    std::ifstream a(dir / "a.png", std::ios::binary), b(dir / "b.png", std::ios::binary);
    const std::string pa((std::istreambuf_iterator<char>(a)), {}), pb((std::istreambuf_iterator<char>(b)), {});
    // An empty a.png would also differ from b.png, so the comparison needs this check to mean
    // anything.
    EXPECT_FALSE(pa.empty());
    EXPECT_NE(pa, pb);

    // A map line that is no entry, a map or font that cannot be read: bad options.
    const fs::path bad = dir / "bad.map";
    // A name without an equals sign. The message must give the line, counted from 1, and repeat
    // the text found there.
    std::ofstream(bad) << "romans.shx\n";
    EXPECT_EQ(RunCli("--font-map '" + bad.string() + "' '" + input.string() + "'", out), 2);
    EXPECT_NE(out.find("line 1: romans.shx is not NAME=REPLACEMENT"), std::string::npos) << out;
    // none.map is never written, so this is the unreadable map; none.ttf below is the unreadable
    // font.
    EXPECT_EQ(RunCli("--font-map '" + (dir / "none.map").string() + "' '" + input.string() + "'", out), 2);
    EXPECT_EQ(RunCli("--font '" + (dir / "none.ttf").string() + "' '" + input.string() + "'", out), 2);
    EXPECT_NE(out.find("cannot be read"), std::string::npos) << out;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(CliFont, FontOptionChoosesTheMainFace) {
    const fs::path dir = fs::temp_directory_path() / ("plotvane_cli_mainfont_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path input = dir / "plain.dxf";
    std::ofstream(input) << "  0\nSECTION\n  2\nENTITIES\n"
                            "  0\nTEXT\n  8\n0\n 10\n10\n 20\n10\n 40\n5\n  1\nLabel\n"
                            "  0\nENDSEC\n  0\nEOF\n";
    std::string out;
    // The option wins over the environment variable.
    const std::string env = "PLOTVANE_FONT=/nonexistent/font.ttf ";
    // Built by hand because RunCli takes no environment. The variable names a font that does not
    // exist, so a "no font found" note would mean that it had won over --font.
    const std::string cmd = env + "'" + std::string(PV_CLI_FILE) +
                            "' --font /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf '" +
                            input.string() + "' -o '" + (dir / "serif.png").string() + "' 2>'" +
                            (dir / "err").string() + "'";
    // The raw wait status is zero only for a normal exit with code 0, so it needs no decoding.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream err(dir / "err", std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(err), {});
    EXPECT_EQ(out.find("no font found"), std::string::npos) << out;
    // The same drawing twice, with and without --font and with no variable set by the test, so
    // that the option is the one difference between the two images compared.
    ASSERT_EQ(RunCli("--font /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf '" + input.string() +
                      "' -o '" + (dir / "serif2.png").string() + "'",
                  out),
              0);
    ASSERT_EQ(RunCli("'" + input.string() + "' -o '" + (dir / "sans.png").string() + "'", out), 0);
    std::ifstream a(dir / "serif2.png", std::ios::binary), b(dir / "sans.png", std::ios::binary);
    const std::string pa((std::istreambuf_iterator<char>(a)), {}), pb((std::istreambuf_iterator<char>(b)), {});
    EXPECT_NE(pa, pb);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(CliFont, MissingFontStillGivesTheImageAndSaysSo) {
    const fs::path dir = fs::temp_directory_path() / ("plotvane_cli_font_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path input = dir / "text.dxf";
    std::ofstream(input) << "  0\nSECTION\n  2\nENTITIES\n"
                            "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n100\n 21\n50\n"
                            "  0\nTEXT\n  8\n0\n 10\n10\n 20\n10\n 40\n5\n  1\nLabel\n"
                            "  0\nENDSEC\n  0\nEOF\n";
    std::string err;
    // The diagonal line needs no font, so there is something to draw even though the label has no
    // face; the missing font costs a note, not the exit code.
    EXPECT_EQ(RunWithFont("/nonexistent/font.ttf", input, dir / "nofont.png", err), 0);
    EXPECT_NE(err.find("no font found"), std::string::npos) << err;
    EXPECT_GT(fs::file_size(dir / "nofont.png"), 0u);

    EXPECT_EQ(RunWithFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", input,
                          dir / "font.png", err),
              0);
    // The counterpart: with a font that exists the note must be gone, which ties it to the missing
    // font and not to text as such.
    EXPECT_EQ(err.find("no font found"), std::string::npos) << err;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
#endif
