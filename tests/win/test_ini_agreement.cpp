// The portable INI code (the Linux store) and Windows' private profile
// functions give the same answers on the same files.
#include "platform/IniStore.h"
#include "platform/IniText.h"
#include "plugin/PluginSettings.h"
#include "WinTestUtil.h"

#include <gtest/gtest.h>

namespace {

// One lookup in one file. The section read is fixed to Plugins in the test body, so a case that
// wants a missing section puts its key under another one.
struct Case {
    const char* name;
    const char* file;  // nullptr: no file at all
    const char* key;
    const char* def;
    // Both implementations have to return exactly this, already cut to the size of 10 that the
    // test passes.
    const char* expected;
};

// The size of 10 includes the terminator, so nine characters survive: 123456789012 reads as
// 123456789, and a default that is too long is cut the same way. Each name also becomes a file
// name and a test name, so it must be unique and hold only letters, digits or underscores.
const Case kCases[] = {
    {"MissingFile", nullptr, "DXF_W", "1024", "1024"},
    {"MissingKey", "[Plugins]\r\nDXF_H=600\r\n", "DXF_W", "1024", "1024"},
    {"MissingSection", "[Other]\r\nDXF_W=5\r\n", "DXF_W", "1024", "1024"},
    {"RatioFive", "[Plugins]\r\nDXF_Ratio=5\r\n", "DXF_Ratio", "0", "5"},
    {"TwelveCharacterWidth", "[Plugins]\r\nDXF_W=123456789012\r\n", "DXF_W", "1024", "123456789"},
    {"TwelveCharacterDefault", "", "DXF_W", "abcdefghijkl", "abcdefghi"},
    {"CaseOfNames", "[plugins]\r\ndxf_w=2000\r\n", "DXF_W", "1024", "2000"},
    {"BlanksAroundKeyAndValue", "[Plugins]\r\n  DXF_W  =  2000  \r\n", "DXF_W", "", "2000"},
    {"EmptyValue", "[Plugins]\r\nDXF_W=\r\n", "DXF_W", "1024", ""},
    {"Quoted", "[Plugins]\r\nDXF_W=\"12 34\"\r\n", "DXF_W", "", "12 34"},
    {"FirstKeyWins", "[Plugins]\r\nDXF_W=1\r\nDXF_W=2\r\n", "DXF_W", "", "1"},
    {"LineFeedsOnly", "[Plugins]\nDXF_W=77\n", "DXF_W", "d", "77"},
    {"NoFinalNewline", "[Plugins]\r\nDXF_W=77", "DXF_W", "d", "77"},
    {"EqualsInValue", "[Plugins]\r\nDXF_W=a=b\r\n", "DXF_W", "d", "a=b"},
    {"KeyBeforeAnySection", "DXF_W=3\r\n[Plugins]\r\n", "DXF_W", "d", "d"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. It
// makes a failure show the case's name instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class IniAgreement : public ::testing::TestWithParam<Case> {};

TEST_P(IniAgreement, PortableCodeMatchesPrivateProfile) {
    const Case& c = GetParam();
    std::wstring dir = ScratchFolder(L"pv_ini_agreement");
    std::wstring file = dir + L"\\" + Widen(c.name) + L".ini";
    // A file left by an aborted run would otherwise give MissingFile something to read.
    DeleteFileW(file.c_str());
    // An empty string still creates a file, of zero length; only nullptr leaves it absent.
    if (c.file) WriteBytes(file, c.file);

    std::wstring windows = IniReadString(file, L"Plugins", Widen(c.key), Widen(c.def), 10);
    // The portable reader takes the file's text, not its path, so an absent file is passed as
    // empty text.
    std::string portable = ini::GetString(c.file ? c.file : "", "Plugins", c.key, c.def, 10);
    EXPECT_EQ(Narrow(windows), portable);
    // Agreement alone would also pass if both gave the same wrong answer.
    EXPECT_EQ(portable, c.expected);
    DeleteFileW(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, IniAgreement, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A number other than 1 still sets the flag, while the word "yes" does not. Width and height are
// absent from the file, so their defaults come back.
TEST(IniAgreement, RatioFiveSetsTheFlag) {
    std::wstring file = ScratchFolder(L"pv_ini_agreement") + L"\\ratio.ini";
    WriteBytes(file, "[Plugins]\r\nDXF_Ratio=5\r\nDXF_BlackBackground=yes\r\n");
    OptionsFields fields = LoadPluginOptions(file);
    EXPECT_TRUE(fields.ratio);
    EXPECT_FALSE(fields.blackBackground);
    EXPECT_EQ(fields.width, L"1024");
    EXPECT_EQ(fields.height, L"768");
    DeleteFileW(file.c_str());
}

// The same writes through both leave files that both read the same way.
TEST(IniAgreement, WritesReadBackAlike) {
    std::wstring dir = ScratchFolder(L"pv_ini_agreement");
    std::wstring viaWindows = dir + L"\\writes_win.ini", viaPortable = dir + L"\\writes_portable.ini";
    // The comment line, the unrelated key and the second section are there to be disturbed by a
    // careless write; DXF_W under Later must stay 9.
    const std::string start = "; viewer settings\r\n[Plugins]\r\nDXF_H=600\r\nOther=x\r\n\r\n[Later]\r\nDXF_W=9\r\n";
    WriteBytes(viaWindows, start);
    std::string portable = start;
    // The writes cover a new key, a replaced one (DXF_H), two more new keys, and a replacement
    // through a name in other case whose value has leading blanks.
    const char* writes[][2] = {{"DXF_W", "2000"}, {"DXF_H", "768"}, {"DXF_Ratio", "1"}, {"DXF_BlackBackground", "0"},
                               {"dxf_w", "  31"}};
    for (auto& w : writes) {
        // Windows rewrites its file at each step, whereas the portable side edits a string that
        // reaches the disk once, after the loop.
        ASSERT_TRUE(IniWriteString(viaWindows, L"Plugins", Widen(w[0]), Widen(w[1])));
        portable = ini::SetString(portable, "Plugins", w[0], w[1]);
    }
    WriteBytes(viaPortable, portable);
    std::string windowsText = ReadBytes(viaWindows);
    for (const char* section : {"Plugins", "Later"}) {
        for (const char* key : {"DXF_W", "DXF_H", "DXF_Ratio", "DXF_BlackBackground", "Other"}) {
            SCOPED_TRACE(std::string(section) + "/" + key);
            // Each reader is run on each result, four readings in all, with a as the reference.
            // The default "-" makes an absent key visible, as with DXF_H under Later.
            std::string a = Narrow(IniReadString(viaWindows, Widen(section), Widen(key), L"-", 10));
            std::string b = Narrow(IniReadString(viaPortable, Widen(section), Widen(key), L"-", 10));
            EXPECT_EQ(a, b);
            EXPECT_EQ(ini::GetString(windowsText, section, key, "-", 10), a);
            EXPECT_EQ(ini::GetString(portable, section, key, "-", 10), a);
        }
    }
    // The last write replaced 2000 with "  31", and reading strips the blanks.
    EXPECT_EQ(Narrow(IniReadString(viaWindows, L"Plugins", L"DXF_W", L"-", 10)), "31");
    // The keys of the dialog's OK come in the order written.
    size_t w = windowsText.find("DXF_W="), r = windowsText.find("DXF_Ratio="), b = windowsText.find("DXF_BlackBackground=");
    // The search minds case and takes the first hit, so DXF_W has to keep its capitals after the
    // dxf_w write. Otherwise the hit would be the key under Later, behind DXF_Ratio.
    EXPECT_LT(w, r);
    EXPECT_LT(r, b);
    DeleteFileW(viaWindows.c_str());
    DeleteFileW(viaPortable.c_str());
}

}  // namespace
