// The command's options never take its inputs: every option works before,
// between and after the inputs, lists are one word, and "--" ends the options.
#include "tests/CliHarness.h"
#ifdef PV_CLI_FILE

namespace {

using namespace clitest;
class CliOptionsTest : public CliHarness {};

// The layers drawing in millimetres: 100 x 40 units.
std::string LayersInMillimetres() {
    // The header section goes in front of the drawing's own sections and sets $INSUNITS to 4, the
    // DXF code for millimetres. With a unit given, the --scale cases have a real size to work
    // from.
    std::string dxf = kLayersDxf;
    return "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n4\n  0\nENDSEC\n" + dxf;
}

}  // namespace

TEST_F(CliOptionsTest, EveryOptionWorksBeforeBetweenAndAfterTheInputs) {
    Write("a.dxf", LayersInMillimetres());
    Write("b.dxf", LayersInMillimetres());
    // Options with a value appear both as two words and with "=", since the two forms are read
    // differently: in the first the value could be mistaken for an input. The single quotes around
    // #102030 are for the shell, where a bare # may start a comment.
    struct Case {
        std::string option;
        std::string image;  // where a.dxf's image goes
    } cases[] = {
        {"--width 50", "a.png"},
        {"--height 40", "a.png"},
        {"--width 60 --height 60 --keep-ratio", "a.png"},
        {"--black", "a.png"},
        {"--background '#102030'", "a.png"},
        {"--background=red", "a.png"},
        {"--transparent", "a.png"},
        {"--layers A,B", "a.png"},
        {"--layers=A", "a.png"},
        {"--hide-layers B", "a.png"},
        {"--hide-layers=X,B", "a.png"},
        {"--dpi 25.4 --scale 1:2", "a.png"},
        {"-j 2", "a.png"},
        {"--jobs=1", "a.png"},
        {"--format bmp", "a.bmp"},
        {"--output-dir out", "out/a.png"},
        {"-o out/", "out/a.png"},
        {"-r", "a.png"},
        {"-v", "a.png"},
        {"--quiet", "a.png"},
        {"--format jpeg --quality 80", "a.jpg"},
        {"--format=tiff", "a.tif"},
        {"--format svg --page A4 --landscape", "a.svg"},
        {"--format pdf --scale 1:100", "a.pdf"},
    };
    for (const Case& c : cases) {
        // Two inputs are needed to have a place between them. For "-r" the three runs are "-r
        // a.dxf b.dxf", "a.dxf -r b.dxf" and "a.dxf b.dxf -r".
        for (const std::string& args : {c.option + " a.dxf b.dxf", "a.dxf " + c.option + " b.dxf",
                                        "a.dxf b.dxf " + c.option}) {
            // Many cases write the same a.png, so an image left by the run before would hide one
            // that wrote nothing.
            std::error_code ec;
            fs::remove_all(dir_ / "out", ec);
            fs::remove(dir_ / c.image, ec);
            std::string out, err;
            EXPECT_EQ(Run(args, out, err), 0) << args << "\n" << err;
            EXPECT_TRUE(fs::exists(dir_ / c.image)) << args;
            // The count shows that both names were taken as inputs and no option value was counted
            // as a third. The --quiet case expects this summary too.
            EXPECT_NE(err.find("2 converted, 0 failed"), std::string::npos) << args << "\n" << err;
        }
    }
}

TEST_F(CliOptionsTest, InfoOptionsWorkAnywhereAmongTheInputs) {
    Write("a.dxf", kLayersDxf);
    Write("b.dxf", kLayersDxf);
    for (const char* args : {"--info --json-lines a.dxf b.dxf", "a.dxf --info b.dxf --json-lines",
                             "a.dxf b.dxf --json-lines --info", "--json-lines a.dxf --info b.dxf"}) {
        std::string out, err;
        ASSERT_EQ(Run(args, out, err), 0) << args << "\n" << err;
        // One line of JSON for each input, in the order the inputs were given, wherever the two
        // options stand.
        EXPECT_EQ(Count(out, "\n"), 2u) << args << "\n" << out;
        EXPECT_EQ(out.find("{\"file\": \"a.dxf\""), 0u) << args << "\n" << out;
        EXPECT_NE(out.find("\n{\"file\": \"b.dxf\""), std::string::npos) << args << "\n" << out;
    }
}

TEST_F(CliOptionsTest, ListsAreOneWordAndChooseTheirLayers) {
    Write("a.dxf", kLayersDxf);
    std::string out, err;
    Png png;
    // A list option followed by an input: the input stays an input.
    ASSERT_EQ(Run("--layers A a.dxf -o - --width 200", out, err), 0) << err;
    // "-o -" sends the PNG to standard output, so `out` holds the image's bytes.
    ASSERT_TRUE(ReadPng(out, png));
    // Red belongs to layer A and blue to layer B, so counting pixels of the two colours tells
    // which layers were drawn.
    EXPECT_GT(CountColour(png, 255, 0, 0), 0u);
    EXPECT_EQ(CountColour(png, 0, 0, 255), 0u);
    // With all its layers hidden the drawing has nothing to draw, which is status 9, the same as
    // for an empty drawing.
    ASSERT_EQ(Run("--hide-layers A,B,C a.dxf", out, err), 9) << err;
    // The list is a set of names: B before A draws the same two layers.
    ASSERT_EQ(Run("--layers=B,A a.dxf -o - --width 200", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(out, png));
    EXPECT_GT(CountColour(png, 255, 0, 0), 0u);
    EXPECT_GT(CountColour(png, 0, 0, 255), 0u);
    // A second word after a list is an input, not a layer.
    EXPECT_EQ(Run("--layers A B a.dxf", out, err), 1);
    // The missing input B fails while a.dxf can still convert, and such a mixed batch ends with 1,
    // not with the status of the single failure.
    EXPECT_NE(err.find("B: no such file"), std::string::npos) << err;
}

TEST_F(CliOptionsTest, DoubleDashEndsTheOptions) {
    Write("-a.dxf", kLayersDxf);
    Write("--width.dxf", kLayersDxf);
    std::string out, err;
    // --width 30 stands before the "--" and still applies; the two names after it are files
    // although they start like options.
    ASSERT_EQ(Run("--width 30 -- -a.dxf --width.dxf", out, err), 0) << err;
    Png png;
    ASSERT_TRUE(ReadPng(Slurp(dir_ / "-a.png"), png));
    EXPECT_EQ(png.width, 30u);
    EXPECT_TRUE(fs::exists(dir_ / "--width.png"));
    // Without it such a name is an option, and an unknown one is refused.
    EXPECT_EQ(Run("-a.dxf", out, err), 2);
}

TEST_F(CliOptionsTest, UnitlessDrawingsDrawToScaleAsMillimetres) {
    // No $INSUNITS, and $INSUNITS 0: one unit is one millimetre at 1:1.
    const std::string unitless = kLayersDxf;
    Write("none.dxf", unitless);
    // 0 is the DXF code for "no unit", which has to be treated like a header that names none.
    Write("zero.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n0\n  0\nENDSEC\n" + unitless);
    for (const char* input : {"none.dxf", "zero.dxf"}) {
        for (const char* ext : {".svg", ".pdf"}) {
            const std::string output = std::string("u") + ext;
            std::string out, err;
            std::error_code ec;
            // Both inputs write to the same name, so the first one's page must be gone before the
            // second is judged.
            fs::remove(dir_ / output, ec);
            ASSERT_EQ(Run(std::string(input) + " --scale 1:1 -o " + output, out, err), 0) << input << "\n" << err;
            const std::string page = Slurp(dir_ / output);
            ASSERT_FALSE(page.empty()) << input << ext;
            if (std::string(ext) == ".svg") {
                // 100 x 40 mm plus the 5% margin on each side: 110 mm = 311.8 pt.
                const size_t at = page.find("width=\"");
                ASSERT_NE(at, std::string::npos);
                // 7 is the length of width=" and stod stops at the first character that is not
                // part of the number, such as a unit's letter.
                const double width = std::stod(page.substr(at + 7));
                // The 3 points allowed are about 1 mm, enough for rounding, while a unit read as
                // an inch would be off by a factor of 25.4.
                EXPECT_NEAR(width, 110 / 25.4 * 72, 3.0) << input;
            } else {
                EXPECT_EQ(page.substr(0, 5), "%PDF-");
            }
        }
    }
}

TEST_F(CliOptionsTest, UnitlessDwgDrawsToScale) {
    // A DWG file names no units: its drawing is taken as millimetres.
    const fs::path corpus = fs::path(PV_CORPUS_DIR) / "dwg";
    std::error_code ec;
    if (!fs::is_directory(corpus, ec)) GTEST_SKIP() << "no corpus at " << corpus;
    fs::path input;
    // Takes the first of these drawings that is there; one is enough, since the test compares a
    // drawing with itself at several scales.
    for (const char* name : {"lzx_dc_bj_r2000.dwg", "grupo5_auto13.dwg", "iyatt_test_r2018.dwg"})
        if (fs::exists(corpus / name)) {
            input = corpus / name;
            break;
        }
    if (input.empty()) GTEST_SKIP() << "none of the DWG drawings tried is in the corpus";
    // Whatever its size, some scale gives it a page, and the page follows the scale.
    std::vector<double> widths;
    // The drawing's size is not known here, so the scales span six powers of ten. At the larger
    // ones the page may exceed the limit.
    for (const char* scale : {"1:1", "1:10", "1:100", "1:1000", "1:10000", "1:100000", "1:1000000"}) {
        std::string out, err;
        std::error_code rm;
        fs::remove(dir_ / "d.svg", rm);
        // Too large a page is the one failure accepted. Its width is stored as 0 so that positions
        // in `widths` still match the scales.
        if (Run("'" + input.string() + "' --scale " + scale + " -o d.svg", out, err) != 0) {
            EXPECT_NE(err.find("larger than"), std::string::npos) << scale << "\n" << err;
            widths.push_back(0);
            continue;
        }
        const std::string page = Slurp(dir_ / "d.svg");
        const size_t at = page.find("width=\"");
        ASSERT_NE(at, std::string::npos);
        widths.push_back(std::stod(page.substr(at + 7)));
        ASSERT_EQ(Run("'" + input.string() + "' --scale " + scale + " -o d.pdf", out, err), 0) << err;
        EXPECT_EQ(Slurp(dir_ / "d.pdf").substr(0, 5), "%PDF-");
    }
    size_t pages = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        pages += widths[i] > 0;
        // Neighbouring scales differ by ten, so the widths must too: 300 at 1:10 means 30 at
        // 1:100. Pairs with a 0 are passed over, which also avoids dividing by it.
        if (i > 0 && widths[i] > 0 && widths[i - 1] > 0) {
            EXPECT_NEAR(widths[i - 1] / widths[i], 10, 0.1);
        }
    }
    // If every scale were refused, the loop above would have compared nothing and passed.
    EXPECT_GT(pages, 0u);
}
#endif
