// The daily notice: shown once per day of the month, the day stored.
#include "platform/linux/HeadlessDialogs.h"
#include "plugin/ConversionDriver.h"
#include "plugin/DailyNotice.h"
#include "platform/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The real store, with the date and the dialog's outcome chosen by the test.
class TestEnvironment : public NoticeEnvironment {
public:
    int day = 8;
    DialogResult answer = DialogResult::Ok;
    int dialogs = 0;
    // Stands for a store that cannot be opened: CreateVolatile then returns null. Otherwise the
    // base class opens the real one, in the folder the fixture sets up.
    bool createFails = false;
    int Today() override { return day; }
    DialogResult ShowDialog() override {
        ++dialogs;
        return answer;
    }
    std::unique_ptr<NoticeKey> CreateVolatile() override {
        return createFails ? nullptr : NoticeEnvironment::CreateVolatile();
    }
};

// Gives each test an empty configuration folder of its own by pointing XDG_CONFIG_HOME at it, so
// the user's real notice state is neither read nor changed.
class DailyNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHeadlessDialogs();
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pv_notice_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        file_ = root_ + "/plotvane/DDCValue";
    }
    void TearDown() override {
        // Innermost first, since rmdir refuses a folder that still holds something. What a test
        // did not create fails to be removed, and that is ignored.
        std::remove(file_.c_str());
        rmdir((root_ + "/plotvane").c_str());
        rmdir(root_.c_str());
    }
    // The first line without its line break; empty also when the file does not exist.
    std::string Stored() {
        std::ifstream in(file_);
        std::string s;
        std::getline(in, s);
        return s;
    }
    // Replaces the whole content. The mkdir fails harmlessly when the folder is already there.
    void Store(const std::string& text) {
        mkdir((root_ + "/plotvane").c_str(), 0700);
        std::ofstream(file_) << text;
    }
    std::string root_, file_;
};

TEST_F(DailyNoticeTest, FirstConversionShowsAndStoresSecondDoesNot) {
    TestEnvironment env;
    EXPECT_TRUE(ShowNoticeIfDue(env));
    EXPECT_EQ(Stored(), "8");
    // Same environment and same day, so only the value written by the first call can hold the
    // notice back.
    EXPECT_FALSE(ShowNoticeIfDue(env));
    EXPECT_EQ(env.dialogs, 1);
}

TEST_F(DailyNoticeTest, OtherStoredDayShowsAndStoresToday) {
    Store("7\n");
    TestEnvironment env;
    EXPECT_TRUE(ShowNoticeIfDue(env));
    EXPECT_EQ(Stored(), "8");
}

// Only the day number is stored, so an 8 left by an earlier month looks the same as today's.
TEST_F(DailyNoticeTest, SameDayOfAnotherMonthShowsNothing) {
    Store("8\n");
    TestEnvironment env;
    EXPECT_FALSE(ShowNoticeIfDue(env));
    EXPECT_EQ(env.dialogs, 0);
}

TEST_F(DailyNoticeTest, KeyWithoutValueOrWithGarbageShows) {
    // An empty value, a word, and a number too large for a 32-bit int all count as no stored day.
    // Each round ends with an 8 in the file, which the next Store overwrites.
    for (const char* content : {"", "eight\n", "99999999999\n"}) {
        Store(content);
        TestEnvironment env;
        EXPECT_TRUE(ShowNoticeIfDue(env)) << content;
        EXPECT_EQ(Stored(), "8");
    }
}

TEST_F(DailyNoticeTest, NoStoreShowsNothing) {
    TestEnvironment env;
    env.createFails = true;
    EXPECT_FALSE(ShowNoticeIfDue(env));
    EXPECT_EQ(env.dialogs, 0);
}

TEST_F(DailyNoticeTest, UnshownDialogStoresNothing) {
    TestEnvironment env;
    env.answer = DialogResult::Failed;
    // The day is stored only after the dialog was shown, so a failed one leaves the notice due,
    // and the next call shows it.
    EXPECT_FALSE(ShowNoticeIfDue(env));
    EXPECT_EQ(access(file_.c_str(), F_OK), -1);
    env.answer = DialogResult::Ok;
    EXPECT_TRUE(ShowNoticeIfDue(env));
}

// Without an argument the real environment is used, so the expected day comes from the clock. The
// count starts at zero because SetUp resets the dialogs.
TEST_F(DailyNoticeTest, RealSystemUsesHeadlessNoticeAndLocalDate) {
    EXPECT_TRUE(ShowNoticeIfDue());
    EXPECT_EQ(HeadlessDialogs().noticeRuns, 1);
    EXPECT_EQ(Stored(), std::to_string(LocalDayOfMonth()));
    EXPECT_FALSE(ShowNoticeIfDue());
    EXPECT_EQ(HeadlessDialogs().noticeRuns, 1);
}

TEST_F(DailyNoticeTest, HomeConfigWhenNoXdgFolder) {
    unsetenv("XDG_CONFIG_HOME");
    std::string home = root_ + "/home";
    mkdir(home.c_str(), 0700);
    const char* oldHome = getenv("HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    std::string saved = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    TestEnvironment env;
    EXPECT_TRUE(ShowNoticeIfDue(env));
    std::string file = home + "/.config/plotvane/DDCValue";
    EXPECT_EQ(access(file.c_str(), F_OK), 0);
    // Emptied from the inside out, or TearDown could not remove the root folder that holds this
    // home.
    std::remove(file.c_str());
    rmdir((home + "/.config/plotvane").c_str());
    rmdir((home + "/.config").c_str());
    rmdir(home.c_str());
    if (oldHome) setenv("HOME", saved.c_str(), 1);
}

TEST_F(DailyNoticeTest, TheLinuxLibraryKeepsNoNoticeState) {
    // The notice belongs to the Windows plug-in: here a conversion that asks
    // for it (as the exports do) shows nothing and writes nothing.
    EXPECT_FALSE(ShowsNoticeDialog());
    ShowDailyNoticeIfDue();
    char message[kMessageCapacity] = {0};
    const std::string sample = std::string(PV_SOURCE_DIR) + "/examples/sample.dxf";
    GlobalHandle image = ConvertDrawing(sample.c_str(), message, sizeof message, false, true);
    ASSERT_NE(image, nullptr) << message;
    // The image belongs to the caller and is not needed beyond showing that the conversion
    // succeeded.
    GlobalBlockFree(image);
    EXPECT_EQ(HeadlessDialogs().noticeRuns, 0);
    EXPECT_EQ(access((root_ + "/plotvane").c_str(), F_OK), -1) << "a notice folder was made";
}

}  // namespace
