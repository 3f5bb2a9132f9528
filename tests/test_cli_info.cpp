// plotvane --info as a user reads it: off and frozen apart, colours as the
// file holds them, the records that drew nothing, one JSON schema for DXF and
// DWG, many inputs as an array or as JSON lines.
#include "tests/CliHarness.h"
#ifdef PV_CLI_FILE

namespace {

using namespace clitest;

class CliInfoTest : public CliHarness {
protected:
    void SetUp() override {
        CliHarness::SetUp();
        if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    }
    // Runs a Python check of the JSON in `file` (d: the parsed value); true when it holds.
    bool Check(const std::string& file, const std::string& condition) {
        const fs::path script = Write("check.py", "import json, sys\n"
                                                  "text = open(sys.argv[1], encoding='utf-8').read()\n"
                                                  "d = json.loads(text) if not sys.argv[2] == 'lines' else "
                                                  "[json.loads(l) for l in text.splitlines()]\n"
                                                  "sys.exit(0 if (" + condition + ") else 1)\n");
        const std::string lines = file.find("lines") != std::string::npos ? "lines" : "one";
        return std::system(("python3 '" + script.string() + "' '" + (dir_ / file).string() + "' " + lines).c_str()) == 0;
    }
};

// Layer OFF is off (negative colour 3), FRZ frozen with a true colour; one
// line on FRZ and an ellipse of no length that draws nothing.
const char kStatesDxf[] =
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n"
    "  0\nLAYER\n  2\nOFF\n 70\n0\n 62\n-3\n"
    "  0\nLAYER\n  2\nFRZ\n 70\n5\n 62\n5\n420\n16711935\n  0\nENDTAB\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLINE\n  8\nOFF\n 10\n0\n 20\n0\n 11\n10\n 21\n10\n"
    "  0\nELLIPSE\n  8\nOFF\n 10\n0\n 20\n0\n 11\n0\n 21\n0\n 40\n0.5\n"
    "  0\nENDSEC\n  0\nEOF\n";

}  // namespace

TEST_F(CliInfoTest, LayersStatesAndColoursAsTheFileHoldsThem) {
    Write("s.dxf", kStatesDxf);
    std::string out, err;
    ASSERT_EQ(Run("--info s.dxf", out, err), 0) << err;
    EXPECT_NE(out.find("OFF                      colour 3, off\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FRZ                      colour 5, RGB 255,0,255, frozen, locked\n"), std::string::npos) << out;
    // The ellipse is counted under its own name among what is not drawn.
    EXPECT_NE(out.find("not drawn: \n  ELLIPSE                  1\n"), std::string::npos) << out;
    ASSERT_EQ(Run("--info --json s.dxf", out, err), 0) << err;
    Write("s.json", out);
    EXPECT_TRUE(Check("s.json", "d['layers'] == [{'name': 'OFF', 'colour': 3, 'rgb': None, 'off': True, 'frozen': False, "
                                "'locked': False, 'in_table': True}, {'name': 'FRZ', 'colour': 5, 'rgb': '#ff00ff', "
                                "'off': False, 'frozen': True, 'locked': True, 'in_table': True}] and "
                                "d['not_drawn'] == {'ELLIPSE': 1} and "
                                "d['counts'] == {'LINE': 1} and d['checksums'] is None"))
        << out;
}

// Entities on GHOST, a layer the table lacks: in model space and in a block
// placed on layer 0. The layer is listed (colour 7, not in the table), and
// --layers and --hide-layers find the entities by its name.
TEST_F(CliInfoTest, ALayerTheTableLacksKeepsItsName) {
    Write("g.dxf",
          "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n"
          "  0\nLAYER\n  2\nKEPT\n 70\n0\n 62\n1\n  0\nENDTAB\n  0\nENDSEC\n"
          "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nB\n 70\n0\n 10\n0\n 20\n0\n"
          "  0\nCIRCLE\n  8\nGHOST\n 10\n20\n 20\n0\n 40\n2\n  0\nENDBLK\n  0\nENDSEC\n"
          "  0\nSECTION\n  2\nENTITIES\n"
          "  0\nLINE\n  8\nGHOST\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n"
          "  0\nLINE\n  8\nKEPT\n 10\n0\n 20\n5\n 11\n10\n 21\n5\n"
          "  0\nINSERT\n  8\n0\n  2\nB\n 10\n0\n 20\n0\n  0\nENDSEC\n  0\nEOF\n");
    std::string out, err;
    ASSERT_EQ(Run("--info g.dxf", out, err), 0) << err;
    EXPECT_NE(out.find("layers: 3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("GHOST                    colour 7, not in the layer table\n"), std::string::npos) << out;
    ASSERT_EQ(Run("--info --json g.dxf", out, err), 0) << err;
    Write("g.json", out);
    EXPECT_TRUE(Check("g.json", "[(l['name'], l['colour'], l['in_table']) for l in d['layers']] == "
                                "[('0', 7, True), ('KEPT', 1, True), ('GHOST', 7, False)]"))
        << out;
    // Only GHOST: its line and the block's circle, no red.
    ASSERT_EQ(Run("--layers GHOST --width 300 g.dxf -o g.png", out, err), 0) << err;
    Png png;
    ASSERT_TRUE(ReadPng(Slurp(dir_ / "g.png"), png));
    size_t red = 0, black = 0;
    for (size_t i = 0; i + 3 < png.rgba.size(); i += 4) {
        red += png.rgba[i] > 200 && png.rgba[i + 1] < 60;
        black += png.rgba[i] < 60 && png.rgba[i + 1] < 60 && png.rgba[i + 2] < 60;
    }
    EXPECT_EQ(red, 0u);
    EXPECT_GT(black, 100u);
    // Without GHOST: the red line alone (its extents frame the image).
    ASSERT_EQ(Run("--hide-layers ghost --width 300 g.dxf -o h.png", out, err), 0) << err;
    ASSERT_TRUE(ReadPng(Slurp(dir_ / "h.png"), png));
    red = black = 0;
    for (size_t i = 0; i + 3 < png.rgba.size(); i += 4) {
        red += png.rgba[i] > 200 && png.rgba[i + 1] < 60;
        black += png.rgba[i] < 60 && png.rgba[i + 1] < 60 && png.rgba[i + 2] < 60;
    }
    EXPECT_GT(red, 100u);
    EXPECT_EQ(black, 0u);
}

TEST_F(CliInfoTest, ManyInputsAsAnArrayOrAsLines) {
    Write("s.dxf", kStatesDxf);
    Write("t.dxf", kLayersDxf);
    Write("no.dwg", "hello, not a drawing");
    std::string out, err;
    EXPECT_EQ(Run("--info --json s.dxf t.dxf no.dwg", out, err), 1) << err;
    Write("array.json", out);
    EXPECT_TRUE(Check("array.json", "[x['file'] for x in d] == ['s.dxf', 't.dxf', 'no.dwg'] and "
                                    "[x['read'] for x in d] == [True, True, False] and "
                                    "'not a DXF or DWG file' in d[2]['error'] and d[2]['format'] is None"))
        << out;
    ASSERT_EQ(Run("--info --json-lines s.dxf t.dxf", out, err), 0) << err;
    EXPECT_EQ(Count(out, "\n"), 2u) << out;
    Write("info.lines", out);
    EXPECT_TRUE(Check("info.lines", "[x['file'] for x in d] == ['s.dxf', 't.dxf'] and d[1]['entities'] == 2")) << out;
    // Every input keeps the same keys, read or not.
    EXPECT_EQ(Run("--info --json-lines s.dxf no.dwg", out, err), 1);
    Write("keys.lines", out);
    EXPECT_TRUE(Check("keys.lines", "set(d[0]) == set(d[1])")) << out;
    EXPECT_EQ(Run("--info --json --json-lines s.dxf", out, err), 2);
    EXPECT_EQ(Run("--json-lines s.dxf", out, err), 2);
}

TEST_F(CliInfoTest, DxfAndDwgShareOneSchemaWithTheDwgChecksums) {
    const fs::path corpus = fs::path(PV_CORPUS_DIR) / "dwg";
    std::vector<std::string> inputs;
    for (const char* name : {"lzx_dc_bj_r2000.dwg", "lzx_my_sign.dwg", "tt_finish_r2007.dwg", "iyatt_test_r2018.dwg"})
        if (fs::exists(corpus / name)) inputs.push_back((corpus / name).string());
    if (inputs.empty()) GTEST_SKIP() << "no DWG drawings of the corpus at " << corpus;
    Write("s.dxf", kStatesDxf);
    std::string args = "--info --json-lines s.dxf";
    for (const std::string& in : inputs) args += " '" + in + "'";
    std::string out, err;
    ASSERT_EQ(Run(args, out, err), 0) << err;
    Write("both.lines", out);
    // The same keys; the DWG files say what their checksums found; no name
    // keeps the terminating zero of the file (R2004 and later).
    EXPECT_TRUE(Check("both.lines", "all(set(x) == set(d[0]) for x in d) and "
                                    "all(x['checksums']['kind'] in ('sections', 'objects', 'none') for x in d[1:]) and "
                                    "all(x['checksums']['compared'] >= 0 and x['objects'] > 0 for x in d[1:]) and "
                                    "all('\\0' not in b['name'] for x in d for b in x['blocks'] + x['layers'])"))
        << out.substr(0, 3000);
}
#endif
