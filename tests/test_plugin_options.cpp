// The options dialog's settings: loading, the headless dialog, writing on OK.
#include "platform/linux/HeadlessDialogs.h"
#include "plugin/PluginSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test its own temporary folder and a cleared dialog record. The INI path is only
// composed here, so a test starts without the file unless it calls WriteIni.
class PluginOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted answers and the log are shared by all tests in the process, so leftovers of
        // an earlier test must go first.
        ResetHeadlessDialogs();
        char tmpl[] = "/tmp/pv_options_XXXXXX";
        // mkdtemp writes the final name over the X characters, which is why tmpl is a writable
        // array and is copied to dir_ only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ini_ = dir_ + "/i_view64.ini";
    }
    void TearDown() override {
        std::remove(ini_.c_str());
        // rmdir removes only an empty folder, so the INI file goes first, and a test that creates
        // anything else here has to delete it itself.
        rmdir(dir_.c_str());
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // dialog reads it.
    void WriteIni(const std::string& text) { std::ofstream(ini_, std::ios::binary) << text; }
    std::string ReadIni() {
        std::ifstream in(ini_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool IniExists() { return access(ini_.c_str(), F_OK) == 0; }

    std::string dir_, ini_;
};

TEST(FlagFromText, DecimalIntegerOtherThanZero) {
    // The number is read from the front and the rest ignored: " 7x" gives 7 and is set, while "-0"
    // and "00" give 0 and "yes" has no digits, so they are not.
    struct Case { const wchar_t* text; bool set; };
    const Case cases[] = {{L"1", true},  {L"2", true},    {L"-1", true}, {L"5", true},  {L" 7x", true},
                          {L"0", false}, {L"", false},    {L"yes", false}, {L"-0", false}, {L"00", false}};
    for (const Case& c : cases) EXPECT_EQ(FlagFromText(c.text), c.set) << std::string(c.text, c.text + wcslen(c.text));
}

TEST_F(PluginOptionsTest, MissingFileShowsDefaultsAndCancelWritesNothing) {
    // No answer is scripted, so the dialog runs as cancelled. The log still keeps the fields it
    // was opened with.
    EXPECT_EQ(ShowPluginOptions(nullptr, ini_.c_str()), 0);
    ASSERT_EQ(HeadlessDialogs().optionsRuns, 1);
    const OptionsFields& shown = HeadlessDialogs().lastShown;
    EXPECT_EQ(shown.width, L"1024");
    EXPECT_EQ(shown.height, L"768");
    EXPECT_FALSE(shown.ratio);
    EXPECT_FALSE(shown.blackBackground);
    EXPECT_FALSE(IniExists());
}

TEST_F(PluginOptionsTest, StoredValuesAreShown) {
    WriteIni("[Plugins]\r\nDXF_W=800\r\nDXF_H=600\r\nDXF_Ratio=5\r\nDXF_BlackBackground=yes\r\n");
    ShowPluginOptions(nullptr, ini_.c_str());
    const OptionsFields& shown = HeadlessDialogs().lastShown;
    EXPECT_EQ(shown.width, L"800");
    EXPECT_EQ(shown.height, L"600");
    // The stored 5 counts as set because it is not zero. The "yes" of the other flag has no digits
    // and counts as clear.
    EXPECT_TRUE(shown.ratio);
    EXPECT_FALSE(shown.blackBackground);
}

TEST_F(PluginOptionsTest, OkWritesTheFourKeysInOrder) {
    WriteIni("[Plugins]\r\nOther=1\r\nDXF_H=600\r\nDXF_Ratio=5\r\n");
    HeadlessOptionsAnswer answer;
    answer.ok = true;
    answer.fields = {L"2000", L"600", true, false};
    // The answer has to be queued before the call, since ShowPluginOptions returns only when the
    // dialog has ended.
    ScriptNextOptionsDialog(answer);
    ShowPluginOptions(nullptr, ini_.c_str());
    // DXF_H and DXF_Ratio are replaced where they stand; the new keys follow in write order.
    EXPECT_EQ(ReadIni(), "[Plugins]\r\nOther=1\r\nDXF_H=600\r\nDXF_Ratio=1\r\nDXF_W=2000\r\nDXF_BlackBackground=0\r\n");
}

TEST_F(PluginOptionsTest, OkOnFreshFileWritesInOrder) {
    HeadlessOptionsAnswer answer;
    answer.ok = true;
    answer.fields = {L"2000", L"768", false, true};
    ScriptNextOptionsDialog(answer);
    ShowPluginOptions(nullptr, ini_.c_str());
    // With no line ending to follow in a new file, lines end in a plain \n.
    EXPECT_EQ(ReadIni(), "[Plugins]\nDXF_W=2000\nDXF_H=768\nDXF_Ratio=0\nDXF_BlackBackground=1\n");
}

TEST_F(PluginOptionsTest, TwelveCharacterWidthIsShownAndWrittenCut) {
    WriteIni("[Plugins]\nDXF_W=123456789012\n");
    HeadlessOptionsAnswer answer;
    answer.ok = true;
    // ok is set but fields is not, which stands for pressing OK without typing.
    ScriptNextOptionsDialog(answer);
    // The scripted user leaves the fields as shown.
    ShowPluginOptions(nullptr, ini_.c_str());
    EXPECT_EQ(HeadlessDialogs().lastShown.width, L"123456789");
    // Clears the log of the first run before the same nine characters are given as typed text.
    ResetHeadlessDialogs();
    answer.fields = {L"123456789", L"768", false, false};
    ScriptNextOptionsDialog(answer);
    ShowPluginOptions(nullptr, ini_.c_str());
    // The newline in the search pins the end of the value, so a longer number starting with the
    // same nine digits would not match.
    EXPECT_NE(ReadIni().find("DXF_W=123456789\n"), std::string::npos);
    EXPECT_EQ(ReadIni().find("123456789012"), std::string::npos);
}

TEST_F(PluginOptionsTest, TypedTextLongerThanNineIsCut) {
    HeadlessOptionsAnswer answer;
    answer.ok = true;
    answer.fields = {L"abcdefghijkl", L"", false, false};
    ScriptNextOptionsDialog(answer);
    ShowPluginOptions(nullptr, ini_.c_str());
    // The twelve letters are cut to nine, and a cleared height is stored as an empty value, not
    // replaced by 768.
    EXPECT_EQ(ReadIni(), "[Plugins]\nDXF_W=abcdefghi\nDXF_H=\nDXF_Ratio=0\nDXF_BlackBackground=0\n");
}

TEST_F(PluginOptionsTest, UnscriptedDialogIsCancelled) {
    WriteIni("[Plugins]\nDXF_W=5\n");
    ShowPluginOptions(nullptr, ini_.c_str());
    // Cancel leaves the file as it was; the defaults shown for the three absent keys are not
    // added.
    EXPECT_EQ(ReadIni(), "[Plugins]\nDXF_W=5\n");
}

TEST_F(PluginOptionsTest, NoPathShowsDefaultsAndWritesNothing) {
    HeadlessOptionsAnswer answer;
    answer.ok = true;
    answer.fields = {L"1", L"2", true, true};
    // OK is pressed here, so it is the absent path, not a Cancel, that keeps anything from being
    // written.
    ScriptNextOptionsDialog(answer);
    EXPECT_EQ(ShowPluginOptions(nullptr, nullptr), 0);
    EXPECT_EQ(HeadlessDialogs().lastShown.width, L"1024");
    ScriptNextOptionsDialog(answer);
    EXPECT_EQ(ShowPluginOptions(nullptr, ""), 0);
    EXPECT_FALSE(IniExists());
}

// Every way the INI file cannot be written makes OK show the message and keep
// the dialog open; the scripted user then cancels, and nothing is written.
TEST_F(PluginOptionsTest, UnwritableIniKeepsTheDialogOpenWithItsMessage) {
    // A regular file used as a parent folder, so that no path below it can be opened.
    const std::string blocker = dir_ + "/plain_file";
    const std::string folderAsIni = dir_ + "/folder.ini";
    const std::string readOnly = dir_ + "/read_only.ini";
    std::ofstream(blocker) << "not a folder\n";
    ASSERT_EQ(mkdir(folderAsIni.c_str(), 0755), 0);
    std::ofstream(readOnly) << "[Plugins]\nDXF_W=5\n";
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

    struct Case {
        const char* what;
        std::string path;
    };
    std::vector<Case> cases = {{"in a missing folder", dir_ + "/missing/i_view64.ini"},
                               {"below a regular file", blocker + "/i_view64.ini"},
                               {"a folder", folderAsIni}};
    // A read-only mode does not stop root; the case holds for other users.
    if (geteuid() != 0) cases.push_back({"a read-only file", readOnly});

    for (const Case& c : cases) {
        // Starts the counts and messages afresh, so the numbers below belong to this case alone.
        ResetHeadlessDialogs();
        HeadlessOptionsAnswer ok;
        ok.ok = true;
        ok.fields = {L"2000", L"600", true, false};
        // Three answers for one dialog run: OK, OK again after the message, then a default answer,
        // which cancels.
        ScriptNextOptionsDialog(std::vector<HeadlessOptionsAnswer>{ok, ok, HeadlessOptionsAnswer{}});
        EXPECT_EQ(ShowPluginOptions(nullptr, c.path.c_str()), 0) << c.what;
        const HeadlessDialogLog& log = HeadlessDialogs();
        // Still one run after three answers, because a failed save keeps the same dialog open.
        EXPECT_EQ(log.optionsRuns, 1) << c.what;
        // Both OK presses were answered with the message; Cancel then closed it.
        EXPECT_EQ(log.okPresses, 2) << c.what;
        // Widening the path character by character is enough here, as these paths are plain ASCII.
        const std::wstring expected =
            L"The settings could not be saved to " + std::wstring(c.path.begin(), c.path.end()) + L".";
        // Must stop the test on a wrong count, since the next lines index both messages.
        ASSERT_EQ(log.messages.size(), 2u) << c.what;
        EXPECT_EQ(log.messages[0], expected) << c.what;
        EXPECT_EQ(log.messages[1], expected) << c.what;
    }
    // Nothing was written anywhere, and no temporary file was left behind.
    EXPECT_NE(access((dir_ + "/missing").c_str(), F_OK), 0);
    // Checks and cleans up at once: rmdir fails if anything was put into the folder.
    EXPECT_EQ(rmdir(folderAsIni.c_str()), 0);  // still an empty folder
    std::ifstream in(readOnly);
    std::stringstream ro;
    ro << in.rdbuf();
    if (geteuid() != 0) {
        EXPECT_EQ(ro.str(), "[Plugins]\nDXF_W=5\n");
    }
    // The .pvtmp names lie beside each target, where a leftover would also keep TearDown from
    // removing the folder.
    EXPECT_NE(access((blocker + ".pvtmp").c_str(), F_OK), 0);
    EXPECT_NE(access((folderAsIni + ".pvtmp").c_str(), F_OK), 0);
    EXPECT_NE(access((readOnly + ".pvtmp").c_str(), F_OK), 0);
    std::remove(blocker.c_str());
    std::remove(readOnly.c_str());
}

// The dialog stays open after the failed OK, so OK can succeed once the
// folder is there.
TEST_F(PluginOptionsTest, OkAgainSavesOnceTheFolderExists) {
    const std::string folder = dir_ + "/later";
    const std::string ini = folder + "/i_view64.ini";
    HeadlessOptionsAnswer first;
    first.ok = true;
    first.fields = {L"640", L"480", false, true};
    // Copied before the callback is set, so both presses carry the same fields and only the folder
    // makes the difference.
    HeadlessOptionsAnswer second = first;
    // Runs before the second OK is pressed, after the first has failed. It holds folder by
    // reference, which is fine as the dialog ends within this test.
    second.before = [&] { mkdir(folder.c_str(), 0755); };
    ScriptNextOptionsDialog(std::vector<HeadlessOptionsAnswer>{first, second});
    ShowPluginOptions(nullptr, ini.c_str());
    EXPECT_EQ(HeadlessDialogs().okPresses, 2);
    // One message for two presses: only the first save failed.
    ASSERT_EQ(HeadlessDialogs().messages.size(), 1u);
    EXPECT_NE(HeadlessDialogs().messages[0].find(L"could not be saved"), std::wstring::npos);
    std::ifstream in(ini, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "[Plugins]\nDXF_W=640\nDXF_H=480\nDXF_Ratio=0\nDXF_BlackBackground=1\n");
    // The file, then its folder, so that TearDown finds dir_ empty but for the fixture's own file.
    std::remove(ini.c_str());
    rmdir(folder.c_str());
}

// The counterpart of the failing cases: one OK press is enough, no message appears and the file is
// created.
TEST_F(PluginOptionsTest, WritableIniShowsNoMessage) {
    HeadlessOptionsAnswer answer;
    answer.ok = true;
    answer.fields = {L"1", L"2", false, false};
    ScriptNextOptionsDialog(answer);
    ShowPluginOptions(nullptr, ini_.c_str());
    EXPECT_EQ(HeadlessDialogs().okPresses, 1);
    EXPECT_TRUE(HeadlessDialogs().messages.empty());
    EXPECT_TRUE(IniExists());
}

}  // namespace
