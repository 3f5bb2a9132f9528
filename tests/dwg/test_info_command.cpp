/*
 * Runs the built command with --info on DWG and DXF files and checks its exit status and the text
 * it prints. RunInfo starts the command through the shell and gathers both output streams, and Has
 * looks for a piece of text in the result. The input is a file written to the temporary directory,
 * the DWG corpus or the sample drawing. Without PV_CLI_FILE each test is skipped, and so are those
 * whose corpus or sample is absent.
 */
#include "tests/dwg/DwgFixture.h"
#include "tests/dwg/DwgTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#ifdef PV_CLI_FILE
#include <sys/wait.h>
#endif

namespace {

#ifdef PV_CLI_FILE
// Runs `plotvane --info path`; returns its output and sets the exit status.
std::string RunInfo(const std::string& path, int& status) {
    // The single quotes keep spaces in a path intact, so neither path may contain a single quote
    // itself. Standard error is joined to the output because the tests also look for error
    // messages.
    const std::string command = std::string("'") + PV_CLI_FILE + "' --info '" + path + "' 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // `status` is left untouched here, which is why callers set it to -1 before the first run.
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose waits for the command and returns a wait status, not the exit code. A command ended
    // by a signal has no exit code and gives -1.
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}
#endif

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(InfoCommand, ListsLayersBlocksAndChecksumsOfADwgFile) {
#ifndef PV_CLI_FILE
    GTEST_SKIP() << "no plotvane command in this build";
#else
    dwgtest::DwgFixture fx;
    const uint32_t controls[9] = {0x1, 0x2, 0x3, 0x5, 0x6, 0x7, 0x8, 0x9, 0xA};
    std::copy(controls, controls + 9, fx.controls);
    // The fixture's release is not set, and its default is the R2000 expected in the output below.
    // The objects must be written for that same release.
    DwgBitWriter control(kDwgR2000);
    control.BS(50);
    dwgtest::WriteObjectCommon(control, 0x2);
    control.BS(1);
    control.H(4, 0);
    control.H(3, 0);
    control.H(2, 0x10);
    DwgBitWriter layer(kDwgR2000);
    layer.BS(51);
    dwgtest::WriteObjectCommon(layer, 0x10);
    layer.T("WALLS");
    layer.B(0); layer.BS(0); layer.B(0); layer.BS(0);
    layer.CMC(5);
    // An R2000 layer ends with five references: owner, extension dictionary, external reference
    // block, plot style and line type. All are null here, as the listing is only checked for name
    // and colour.
    for (int i = 0; i < 5; ++i) layer.H(5, 0);
    fx.objects = {{control.bytes, 0x2}, {layer.bytes, 0x10}};
    // The process id keeps test processes that run at the same time from writing to the same file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("plotvane_info_test_" + std::to_string(getpid()) + ".dwg");
    {
        const std::vector<uint8_t> bytes = fx.Build();
        // The stream lives in its own block so that it is flushed and closed before the command
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    int status = -1;
    const std::string out = RunInfo(path.string(), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(Has(out, "release: R2000 (AC1015)")) << out;
    EXPECT_TRUE(Has(out, "checksums: 5 compared, all matched")) << out;
    EXPECT_TRUE(Has(out, "layers: 1")) << out;
    EXPECT_TRUE(Has(out, "WALLS")) << out;
    EXPECT_TRUE(Has(out, "colour 5")) << out;
    EXPECT_TRUE(Has(out, "LAYER_CONTROL")) << out;

    // The same file with a damaged map section names the mismatch.
    std::vector<uint8_t> bytes = fx.Build();
    // The section's size, high byte first, leads to the first byte of its stored CRC. The map is
    // locator 2, hence "section 2" in the message.
    bytes[fx.mapSeeker + ((bytes[fx.mapSeeker] << 8) | bytes[fx.mapSeeker + 1])] ^= 0xFF;
    {
        std::ofstream damaged(path, std::ios::binary);
        damaged.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string bad = RunInfo(path.string(), status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(Has(bad, "checksum mismatch: section 2")) << bad;
    // What was found damaged, in the command's words for a damaged file.
    EXPECT_TRUE(Has(bad, "the DWG file (R2000) is damaged or cut short: the object map")) << bad;
    // The checks above are EXPECT and do not leave the test, so the file is removed even when one
    // of them fails.
    std::filesystem::remove(path);
#endif
}

TEST(InfoCommand, CorpusFilesOfEachKind) {
#ifndef PV_CLI_FILE
    GTEST_SKIP() << "no plotvane command in this build";
#else
    const auto files = dwgtest::CorpusDwgFiles();
    if (files.empty()) GTEST_SKIP() << "no DWG corpus";
    for (const auto& path : files) {
        // The kind comes from the file's own bytes, not from its name, and decides which output is
        // expected.
        const std::string version = dwgtest::VersionOf(dwgtest::LoadFile(path));
        int status = -1;
        const std::string out = RunInfo(path.string(), status);
        SCOPED_TRACE(path.filename().string());
        if (dwgtest::IsR13ToR2000(version)) {
            EXPECT_EQ(status, 0) << out;
            EXPECT_TRUE(Has(out, "all matched")) << out;
            // The line break and the two spaces tie the match to the start of a list line, so a 0
            // elsewhere in the output does not count.
            EXPECT_TRUE(Has(out, "\n  0 ")) << out;  // layer 0
            EXPECT_TRUE(Has(out, "blocks: ")) << out;
        } else if (version == "AC1018") {
            // For this release only the release line is checked, not the exit status.
            EXPECT_TRUE(Has(out, "release: R2004 (AC1018)")) << out;
        } else if (version == "AC1021" || version == "AC1024" || version == "AC1027" || version == "AC1032") {
            EXPECT_EQ(status, 0) << out;
            EXPECT_TRUE(Has(out, version == "AC1021"   ? "release: R2007 (AC1021)"
                                 : version == "AC1024" ? "release: R2010 (AC1024)"
                                 : version == "AC1027" ? "release: R2013 (AC1027)" : "release: R2018 (AC1032)"))
                << out;
            // The R2007 object CRCs are checked in DwgCorpus; --info lists them
            // from R2010 on.
            if (version != "AC1021") {
                // The comma and space matter: ", 10 mismatched" does not contain this text, though
                // "0 mismatched" alone would match it.
                EXPECT_TRUE(Has(out, ", 0 mismatched")) << out;
            }
            EXPECT_TRUE(Has(out, "blocks: ")) << out;
        } else {
            // A release not read says so; a file that is no DWG file at all says what it looks like.
            EXPECT_EQ(status, 1) << out;
            // True only when the text starts with "AC", since rfind from position 0 cannot match
            // any later.
            const bool dwgLike = version.rfind("AC", 0) == 0;
            EXPECT_TRUE(dwgLike ? Has(out, "not supported at this moment!") : Has(out, "not a DXF or DWG file: it looks like"))
                << out;
        }
    }
#endif
}

TEST(InfoCommand, DxfFileThroughTheDatabase) {
#ifndef PV_CLI_FILE
    GTEST_SKIP() << "no plotvane command in this build";
#else
    const std::string path = std::string(PV_SOURCE_DIR) + "/examples/sample.dxf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no sample drawing";
    int status = -1;
    const std::string out = RunInfo(path, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(Has(out, "format: DXF")) << out;
    EXPECT_TRUE(Has(out, "entities: ")) << out;
    EXPECT_TRUE(Has(out, "layers: ")) << out;
#endif
}

TEST(InfoCommand, ListsTheKindsItFoundAndDidNotDraw) {
#ifndef PV_CLI_FILE
    GTEST_SKIP() << "no plotvane command in this build";
#else
    // Three records of a kind the conversion does not know, a solid, a line
    // and a polyline with its vertices.
    std::string body;
    // DXF is pairs of lines, a group code and then its value. Code 0 starts a record, so this adds
    // three records of one kind, and the listing must count 3.
    for (int i = 0; i < 3; ++i) body += "  0\nACAD_PROXY_ENTITY\n  8\n0\n 10\n1\n 20\n1\n";
    body += "  0\nSOLID\n  8\n0\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n";
    // Code 66 with value 1 says that vertices follow, and SEQEND closes them. They belong to the
    // polyline and must not be listed as kinds of their own.
    body += "  0\nPOLYLINE\n  8\n0\n 66\n1\n  0\nVERTEX\n  8\n0\n 10\n0\n 20\n0\n  0\nVERTEX\n  8\n0\n 10\n1\n 20\n0\n"
            "  0\nSEQEND\n  8\n0\n";
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("pv_info_not_drawn_" + std::to_string(getpid()) + ".dxf");
    {
        std::ofstream f(path, std::ios::binary);
        f << "  0\nSECTION\n  2\nENTITIES\n" << body << "  0\nENDSEC\n  0\nEOF\n";
    }
    int status = -1;
    const std::string out = RunInfo(path.string(), status);
    // Removed before the checks, because a failing ASSERT below leaves the test at once.
    std::filesystem::remove(path);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(Has(out, "not drawn: \n")) << out;
    EXPECT_TRUE(Has(out, "  ACAD_PROXY_ENTITY        3\n")) << out;
    // Cuts out the part between the "not drawn:" heading and the "entities:" line, so that the
    // names are looked for in this list and not in the rest of the output.
    const size_t from = out.find("not drawn:"), to = out.find("\nentities:");
    ASSERT_NE(from, std::string::npos) << out;
    ASSERT_NE(to, std::string::npos) << out;
    const std::string listed = out.substr(from, to - from);
    EXPECT_FALSE(Has(listed, "VERTEX")) << out;
    EXPECT_FALSE(Has(listed, "SOLID")) << out;  // drawn as a filled solid
    // As Has looks for any part of the text, this also rules out POLYLINE.
    EXPECT_FALSE(Has(listed, "LINE")) << out;
#endif
}
