// The plotvane command over many inputs, its errors and exit statuses, its
// JSON, its thumbnails and its output options, run as a user runs it.
#include "tests/CliHarness.h"
#ifdef PV_CLI_FILE

namespace {

using namespace clitest;
// Runs plotvane on inputs written into the fixture's folder and checks statuses, messages and
// decoded images, with Run, Write and the PNG helpers taken from the shared harness. Names in the
// arguments are relative to that folder, and Run's optional last argument supplies standard input.
// A conversion of one input exits with a status for its cause of failure, while a batch with some
// failures exits with 1 and a usage error with 2. Each Run replaces the output strings, so a test
// that compares two runs keeps a copy of the first. Checks that need python3 or script are skipped
// where the tool is absent.
class CliBatchTest : public CliHarness {};

}  // namespace

TEST_F(CliBatchTest, BatchOfGoodAndBadFilesInParallel) {
    fs::copy_file(kSample, dir_ / "one.dxf");
    Write("two.dxf", Slurp(kSample));
    Write("pic.dxf", "\x89PNG\r\n\x1a\n rest of an image");
    Write("empty.dxf", kEmptyDxf);
    Write("new.dwg", "AC1024 and more");
    std::string out, err;
    // Two inputs convert and four fail for different causes: no drawing format, no file, nothing
    // to draw, damaged data. The failures must not stop the good files, and the mixed result is
    // status 1 rather than the status of any one cause.
    ASSERT_EQ(Run("one.dxf pic.dxf two.dxf missing.dxf empty.dxf new.dwg -o images/ -j 4 --width 200", out, err), 1)
        << err;
    // A count of exactly one catches a failure that is lost as well as one that is reported twice.
    for (const char* bad : {"pic.dxf: ", "missing.dxf: ", "empty.dxf: ", "new.dwg: "}) EXPECT_EQ(Count(err, bad), 1u) << bad << err;
    EXPECT_NE(err.find("2 converted, 4 failed"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "images/pic.png"));
    EXPECT_FALSE(fs::exists(dir_ / "images/new.png"));

    // Each image equals the single conversion of its input.
    ASSERT_EQ(Run("one.dxf -o single.png --width 200", out, err), 0) << err;
    const std::string single = Slurp(dir_ / "single.png");
    // Were the reference empty, the comparisons below could pass without any image.
    ASSERT_FALSE(single.empty());
    EXPECT_EQ(Slurp(dir_ / "images/one.png"), single);
    // two.dxf holds the same bytes as one.dxf, so the same image is expected under both names,
    // byte for byte.
    EXPECT_EQ(Slurp(dir_ / "images/two.png"), single);
}

TEST_F(CliBatchTest, FoldersNeedRecursiveAndKeepTheirTree) {
    Write("in/a.dxf", Slurp(kSample));
    // The upper-case extension must be picked up by the folder search too.
    Write("in/sub/b.DXF", Slurp(kSample));
    Write("in/sub/notes.txt", "not a drawing");
    std::string out, err;
    // Without -r a folder is refused with its own status, 5, even though it holds drawings.
    EXPECT_EQ(Run("in", out, err), 5);
    EXPECT_NE(err.find("is a folder"), std::string::npos) << err;
    // The path below the named folder is kept and the folder's own name dropped: in/sub/b.DXF
    // becomes out/sub/b.bmp.
    ASSERT_EQ(Run("-r in --output-dir out --format bmp --width 50", out, err), 0) << err;
    EXPECT_EQ(Slurp(dir_ / "out/a.bmp").substr(0, 2), "BM");
    EXPECT_EQ(Slurp(dir_ / "out/sub/b.bmp").substr(0, 2), "BM");
    EXPECT_FALSE(fs::exists(dir_ / "out/sub/notes.bmp"));
    // notes.txt is passed over, not counted as a failure; only files named on the command line are
    // reported for being no drawing.
    EXPECT_NE(err.find("2 converted, 0 failed"), std::string::npos) << err;
    // Several images never go to one file.
    EXPECT_EQ(Run("-r in -o one.png", out, err), 2);
}

// The input "-" reads standard input, and without -o its image goes to standard output. The loop
// at the end looks only at files whose name starts with the prefix, and fails only if one holds
// exactly the sample, so other files in the shared temporary folder do not disturb it.
TEST_F(CliBatchTest, StandardInputAndOutput) {
    std::string out, err;
    ASSERT_EQ(Run("- --width 120", out, err, kSample), 0) << err;
    Png png;
    ASSERT_TRUE(ReadPng(out, png));
    EXPECT_EQ(png.width, 120u);
    ASSERT_EQ(Run("'" + kSample + "' -o - --width 120", out, err), 0) << err;
    const std::string fromFile = out;
    ASSERT_EQ(Run("- -o - --width 120", out, err, kSample), 0) << err;
    // The image must not depend on whether the drawing came from a file or from a pipe.
    EXPECT_EQ(out, fromFile);
    // With -o the extension chooses the format, also for piped input.
    ASSERT_EQ(Run("- -o piped.bmp --width 120", out, err, kSample), 0) << err;
    EXPECT_EQ(Slurp(dir_ / "piped.bmp").substr(0, 2), "BM");
    // Standard input can be read only once, so naming it twice is a usage error.
    EXPECT_EQ(Run("- -", out, err, kSample), 2);
    // Nothing is left behind in the temporary folder for standard input.
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().rfind("plotvane-stdin-", 0) == 0 &&
                      Slurp(e.path()) == Slurp(kSample),
                  false)
            << e.path();
}

TEST_F(CliBatchTest, EachErrorHasItsMessageAndStatus) {
    // The name says DXF but the first bytes are the PNG signature. The message must come from the
    // content, not from the extension.
    Write("image.dxf", "\x89PNG\r\n\x1a\n rest");
    Write("page.dwg", "%PDF-1.4 and more");
    Write("notes.dxf", "just some words\n");
    Write("r2007.dwg", "AC1021 and more");
    // AC1009 marks R11/R12, a release that is recognised but not read, hence 7. AC1021 above is a
    // release that is read, so its broken data gives 8.
    Write("r12.dwg", "AC1009 and more");
    Write("cut.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n");
    Write("empty.dxf", kEmptyDxf);
    Write("zero.dxf", "");
    // A folder whose name ends in .dxf must still be reported as a folder.
    fs::create_directories(dir_ / "folder.dxf");
    struct Case {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {"missing.dxf", 3, "missing.dxf: no such file"},
        {"folder.dxf", 5, "folder.dxf: is a folder"},
        {"image.dxf", 6, "image.dxf: not a DXF or DWG file: it looks like a PNG image"},
        {"page.dwg", 6, "it looks like a PDF document"},
        {"notes.dxf", 6, "it looks like a text file"},
        {"zero.dxf", 6, "it looks like an empty file"},
        {"r2007.dwg", 8, "the DWG file (R2007) is damaged or cut short"},  // a release that is read
        {"r12.dwg", 7, "(release R11/R12)"},
        {"cut.dxf", 8, "Error reading DXF file!"},
        {"empty.dxf", 9, "nothing to draw"},
        {"'" PV_SOURCE_DIR "/examples/sample.dxf' --width 20000 -o big.png", 10, "Error generating image from DXF file!"},
        {"'" PV_SOURCE_DIR "/examples/sample.dxf' -o nofolder/x.png", 11, "nofolder/x.png: "},
        {"'" PV_SOURCE_DIR "/examples/sample.dxf' -o x.gif", 2, "must end in the extension of a format"},
        {"--background nocolour '" PV_SOURCE_DIR "/examples/sample.dxf'", 2, "--background"},
        {"--width 0 x.dxf", 2, "--width"},
    };
    // The cases run one input at a time, so each status is that of the cause itself and not the 1
    // of a batch.
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(Run(c.args, out, err), c.status) << c.args << "\n" << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
        // One error prints the program's prefix once, so no second message or summary follows it.
        EXPECT_EQ(Count(err, "plotvane: "), 1u) << c.args << "\n" << err;
    }
    if (geteuid() != 0) {  // root reads every file
        const fs::path locked = Write("locked.dxf", Slurp(kSample));
        fs::permissions(locked, fs::perms::none);
        std::string out, err;
        // A file that exists but may not be opened gives 4, apart from the 3 of a missing one.
        EXPECT_EQ(Run("locked.dxf", out, err), 4) << err;
        EXPECT_NE(err.find("locked.dxf: cannot be read"), std::string::npos) << err;
    }
}

TEST_F(CliBatchTest, UsageNamesTheProgramAndHelpListsTheStatuses) {
    std::string out, err;
    ASSERT_EQ(Run("--help", out, err), 0);
    EXPECT_NE(out.find("Usage: plotvane "), std::string::npos) << out;
    // The usage text shows the plain command name, not the path the program was started by.
    EXPECT_EQ(out.find(PV_CLI_FILE), std::string::npos) << out;
    for (const char* line : {"  0   every input converted", "  3   the input does not exist", "  9   the drawing has nothing to draw"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

// The JSON is read by Python's own parser.
TEST_F(CliBatchTest, InfoAsJsonHoldsTheCountsOfInfo) {
    if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    // The name holds a byte that is not valid UTF-8 and two double quotes, so the JSON writer has
    // to convert the one and escape the others.
    const fs::path input = Write("pl\xe9n \"q\".dxf", Slurp(kSample));
    std::string out, err;
    ASSERT_EQ(Run("--info '" + input.string() + "'", out, err), 0) << err;
    // The next Run overwrites out, so the plain report is kept here for the comparison.
    const std::string text = out;
    ASSERT_EQ(Run("--info --json '" + input.string() + "'", out, err), 0) << err;
    const fs::path json = Write("info.json", out);
    // The script prints the facts in --info's own words.
    const fs::path script = Write("check.py",
                                  "import json, sys\n"
                                  "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                  "print('format: %s' % d['format'])\n"
                                  "print('entities: %d' % d['entities'])\n"
                                  "for k, v in d['counts'].items(): print('  %-24s %d' % (k, v))\n"
                                  "print('layers: %d' % len(d['layers']))\n"
                                  "print('blocks: %d' % len(d['blocks']))\n"
                                  "e = d['extents']\n"
                                  "print('extents: %g,%g to %g,%g' % (e['min'][0], e['min'][1], e['max'][0], e['max'][1]))\n"
                                  "print('units: %s' % d['units'])\n"
                                  "print('file: ' + d['file'].encode('latin-1').decode('latin-1'))\n");
    const fs::path facts = dir_ / "facts";
    ASSERT_EQ(std::system(("python3 '" + script.string() + "' '" + json.string() + "' >'" + facts.string() + "'").c_str()), 0)
        << out;
    std::ifstream lines(facts);
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
        // The file name is checked on its own, because JSON must hold it as UTF-8 while the input
        // name has a Latin-1 byte.
        if (line.rfind("file: ", 0) == 0) {
            EXPECT_NE(line.find("pl\xc3\xa9n \"q\".dxf"), std::string::npos) << line;  // é as UTF-8
            continue;
        }
        // The added newline makes the match run to the end of the line, so a count of 1 cannot
        // match the start of 12.
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
        ++n;
    }
    // The script prints six fixed facts besides the file name, so eight also requires at least two
    // kinds of entity in the counts. It also keeps an empty facts file from passing.
    EXPECT_GE(n, 8);

    // A file that is not read is still one JSON object, with the reason.
    Write("bad.dxf", "\x89PNG\r\n\x1a\n");
    // With --info an unreadable file exits with 1, where converting a PNG under a DXF name exits
    // with 6.
    EXPECT_EQ(Run("--info --json bad.dxf", out, err), 1);
    Write("bad.json", out);
    // Python exits with 0 only if the text parses, "read" is false and the error mentions PNG.
    // Invalid JSON raises an exception and so fails as well.
    EXPECT_EQ(std::system(("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if not d[\"read\"] "
                           "and \"PNG\" in d[\"error\"] else 1)' '" + (dir_ / "bad.json").string() + "'")
                              .c_str()),
              0)
        << out;
}

// The thumbnailer's Exec line, with its fields filled in as a file manager does.
TEST_F(CliBatchTest, ThumbnailerLineWritesAPngOfTheSize) {
    // The entry is read from the source tree, so a change of the command's options that breaks the
    // packaged line fails here.
    const std::string entry = Slurp(std::string(PV_SOURCE_DIR) + "/packaging/plotvane.thumbnailer");
    const size_t at = entry.find("Exec=plotvane ");
    ASSERT_NE(at, std::string::npos) << entry;
    // "Exec=plotvane " is 14 characters long, so this takes the rest of that line, the arguments
    // alone.
    std::string args = entry.substr(at + 14, entry.find('\n', at) - at - 14);
    const fs::path input = Write("wide part.dxf", Slurp(kSample));
    const fs::path output = dir_ / "thumb-256.png";
    // Replaces the first occurrence of a two-character field such as %s. A field missing from the
    // line is a failure.
    auto fill = [&](const std::string& field, const std::string& value) {
        const size_t f = args.find(field);
        ASSERT_NE(f, std::string::npos) << args;
        args.replace(f, 2, value);
    };
    fill("%s", "256");
    // The input name has a space, so the value needs quotes to stay one argument in the shell.
    fill("%i", "'" + input.string() + "'");
    fill("%o", "'" + output.string() + "'");
    std::string out, err;
    ASSERT_EQ(Run(args, out, err), 0) << args << "\n" << err;
    Png png;
    ASSERT_TRUE(ReadPng(Slurp(output), png));
    // The requested size bounds the longer side, and the shorter one follows from the drawing.
    EXPECT_EQ(std::max(png.width, png.height), 256u);
    EXPECT_GT(std::min(png.width, png.height), 100u);  // the drawing's aspect, not a square

    // The output name has no extension, yet a PNG is expected: thumbnail mode does not choose the
    // format by the name.
    ASSERT_EQ(Run("--thumbnail -s 64 '" + input.string() + "' small", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(Slurp(dir_ / "small"), png));
    EXPECT_EQ(std::max(png.width, png.height), 64u);
    EXPECT_EQ(Run("--thumbnail 64 missing.dxf t.png", out, err), 3);
}

TEST_F(CliBatchTest, BackgroundTransparencyAndLayers) {
    Write("layers.dxf", kLayersDxf);
    std::string out, err;
    Png png;
    // The quotes keep the shell from taking # as the start of a comment.
    ASSERT_EQ(Run("layers.dxf -o - --width 200 --background '#204060'", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(out, png));
    EXPECT_GT(CountColour(png, 0x20, 0x40, 0x60), png.width * png.height / 2);
    EXPECT_GT(CountColour(png, 255, 0, 0), 50u);
    EXPECT_GT(CountColour(png, 0, 0, 255), 50u);

    ASSERT_EQ(Run("layers.dxf -o - --width 200 --transparent", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(out, png));
    EXPECT_TRUE(png.alpha);
    size_t clear = 0;
    // Pixels are four bytes each with alpha last, so the alpha values lie at 3, 7, 11 and so on.
    // This counts the fully transparent ones.
    for (size_t i = 3; i < png.rgba.size(); i += 4) clear += png.rgba[i] == 0;
    EXPECT_GT(clear, png.width * png.height / 2);
    EXPECT_GT(CountColour(png, 255, 0, 0), 50u);  // the lines stay opaque

    // Layer names match without regard to case: "a" here keeps the red lines that "A" hides below.
    ASSERT_EQ(Run("layers.dxf -o - --width 200 --layers a", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(out, png));
    EXPECT_GT(CountColour(png, 255, 0, 0), 50u);
    EXPECT_EQ(CountColour(png, 0, 0, 255), 0u);
    ASSERT_EQ(Run("layers.dxf -o - --width 200 --hide-layers A", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(out, png));
    EXPECT_EQ(CountColour(png, 255, 0, 0), 0u);
    EXPECT_GT(CountColour(png, 0, 0, 255), 50u);
    // A layer choice that leaves nothing visible counts as an empty drawing, status 9, not as a
    // usage error.
    EXPECT_EQ(Run("layers.dxf -o x.png --layers C", out, err), 9);
}

TEST_F(CliBatchTest, DpiAndScaleSizeTheImageFromTheUnits) {
    // The sample is in millimetres: its frame is 150 mm wide plus 5% margins.
    std::string out, err;
    Png png;
    ASSERT_EQ(Run("'" + kSample + "' -o - --dpi 254", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(out, png));
    // Margins of 5% on both sides add 15 mm to the 150, giving 165 mm. 254 dots an inch are 10 a
    // millimetre, so the width is about 1650 pixels, with 2 allowed for rounding.
    EXPECT_NEAR(double(png.width), 165 * 10.0, 2.0);
    ASSERT_EQ(Run("'" + kSample + "' -o - --dpi 254 --scale 1:10", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(out, png));
    // At 1:10 the paper size is a tenth, 16.5 mm, which at 10 pixels a millimetre gives 165.
    EXPECT_NEAR(double(png.width), 165.0, 2.0);
    // A scale without --dpi is refused as a usage error.
    EXPECT_EQ(Run("'" + kSample + "' --scale 1:10", out, err), 2);
}
TEST_F(CliBatchTest, VerboseLinesAndTheProgressLineOnATerminal) {
    Write("a.dxf", kLayersDxf);
    Write("b.dxf", kLayersDxf);
    std::string out, err;
    ASSERT_EQ(Run("-v a.dxf b.dxf missing.dxf --width 80", out, err), 1) << err;
    // Name, result, time and size for each; the failure with its time.
    EXPECT_NE(err.find("plotvane: a.dxf: a.png, "), std::string::npos) << err;
    EXPECT_NE(err.find("plotvane: b.dxf: b.png, "), std::string::npos) << err;
    // Times and sizes vary from run to run, so only their units and punctuation are matched.
    EXPECT_NE(err.find(" s, "), std::string::npos) << err;
    EXPECT_NE(err.find(" B\n"), std::string::npos) << err;
    EXPECT_NE(err.find("missing.dxf: no such file ("), std::string::npos) << err;
    EXPECT_NE(err.find("2 converted, 1 failed"), std::string::npos) << err;
    // Not a terminal: no progress line.
    EXPECT_EQ(err.find("done,"), std::string::npos) << err;
    ASSERT_EQ(Run("a.dxf b.dxf --width 80", out, err), 0);
    EXPECT_EQ(Count(err, "\n"), 1u) << err;  // the summary alone

    // On a terminal (script gives the command one) a batch shows its progress;
    // -q takes it away, and the summary stays.
    if (std::system("script --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    // The command goes inside double quotes in the script call below, so its own quotes must be
    // single ones.
    const std::string command = std::string("'") + PV_CLI_FILE + "' a.dxf b.dxf missing.dxf --width 80";
    auto onTerminal = [&](const std::string& extra) {
        const std::string cmd = "cd '" + dir_.string() + "' && script -qec \"" + command + extra + "\" /dev/null >'" +
                                (dir_ / "tty").string() + "' 2>&1";
        // With -e, script passes on the command's status, which is 1 here because of missing.dxf.
        // Only -1, a shell that could not be started, is therefore a failure.
        EXPECT_EQ(std::system(cmd.c_str()) == -1, false);
        return Slurp(dir_ / "tty");
    };
    const std::string shown = onTerminal("");
    // The total of 3 includes the missing file, which counts as done and as failed.
    EXPECT_NE(shown.find("of 3 done, 1 failed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("files/s"), std::string::npos) << shown;
    EXPECT_NE(shown.find("2 converted, 1 failed"), std::string::npos) << shown;
    const std::string quiet = onTerminal(" -q");
    EXPECT_EQ(quiet.find("done,"), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("2 converted, 1 failed"), std::string::npos) << quiet;
    // -q drops the progress line only; the error for each failed file must still appear.
    EXPECT_NE(quiet.find("missing.dxf: no such file"), std::string::npos) << quiet;
}
#endif
