// The registry form of the notice store, the daily-notice logic on it, the
// global memory blocks and the system code page conversion.
// winbase.h has a function named like the handle type of GlobalMemory.h.
#define GlobalHandle Win32GlobalHandle
#include <windows.h>
#undef GlobalHandle

#include "platform/GlobalMemory.h"
#include "platform/NoticeStore.h"
#include "platform/SystemText.h"
#include "plugin/DailyNotice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The probe goes first because RegDeleteKeyW refuses a key that still has subkeys. The results are
// ignored, since either key may well be absent.
void DeleteNoticeKey() {
    RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane\\probe");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane");
}

// Clears the key on both sides of each test: a volatile key outlives the process that made it, so
// a leftover day would change what the next test sees. The tests share this one key of the current
// user and must not run at the same time.
class RegistryNotice : public ::testing::Test {
protected:
    void SetUp() override { DeleteNoticeKey(); }
    void TearDown() override { DeleteNoticeKey(); }
};

TEST_F(RegistryNotice, MissingKeyDoesNotOpen) { EXPECT_EQ(OpenNoticeKey(), nullptr); }

TEST_F(RegistryNotice, CreatedKeyIsVolatileAndHoldsADword) {
    {
        // The inner scope ends before the value is read back, so the checks below don't lean on
        // this object.
        auto key = CreateVolatileNoticeKey();
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(key->WriteDay(17));
    }
    // size goes in as the room in value and comes back as the bytes stored. RRF_RT_ANY lets every
    // type through, which leaves the type check to the test.
    DWORD value = 0, size = sizeof value, type = 0;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane", L"DDCValue", RRF_RT_ANY, &type, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, 17u);
    // Only a volatile key refuses a lasting child.
    HKEY probe = nullptr;
    // On a lasting parent this call would succeed; the handle is then closed here and TearDown
    // removes the probe.
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane\\probe", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &probe, nullptr);
    if (rc == ERROR_SUCCESS) RegCloseKey(probe);
    EXPECT_EQ(rc, ERROR_CHILD_MUST_BE_VOLATILE);

    auto opened = OpenNoticeKey();
    ASSERT_NE(opened, nullptr);
    uint32_t day = 0;
    EXPECT_TRUE(opened->ReadDay(day));
    EXPECT_EQ(day, 17u);
}

TEST_F(RegistryNotice, ValueOfOtherSizeIsNotADay) {
    auto key = CreateVolatileNoticeKey();
    ASSERT_NE(key, nullptr);
    auto opened = OpenNoticeKey();
    ASSERT_NE(opened, nullptr);
    uint32_t day = 0;
    EXPECT_FALSE(opened->ReadDay(day));  // no value yet
    // 8 would pass as a day of the month, so the read has to fail on the form of the value, eight
    // bytes against a DWORD's four, and not on its number.
    uint64_t wide = 8;
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Plotvane", 0, KEY_SET_VALUE, &raw), ERROR_SUCCESS);
    RegSetValueExW(raw, L"DDCValue", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), sizeof wide);
    RegCloseKey(raw);
    EXPECT_FALSE(opened->ReadDay(day));
}

class FakeDayEnvironment : public NoticeEnvironment {
public:
    int day = 8;
    int dialogs = 0;
    int Today() override { return day; }
    DialogResult ShowDialog() override {
        ++dialogs;
        return DialogResult::Ok;
    }
};

// With no key, day 8 shows the dialog and is stored; the second call finds 8 and stays quiet; day
// 9 differs from the stored 8, so it shows again and replaces it. That makes two dialogs.
TEST_F(RegistryNotice, ShownOncePerDayOfMonth) {
    FakeDayEnvironment env;
    EXPECT_TRUE(ShowNoticeIfDue(env));
    EXPECT_FALSE(ShowNoticeIfDue(env));
    env.day = 9;
    EXPECT_TRUE(ShowNoticeIfDue(env));
    EXPECT_EQ(env.dialogs, 2);
    uint32_t stored = 0;
    ASSERT_TRUE(OpenNoticeKey()->ReadDay(stored));
    EXPECT_EQ(stored, 9u);
}

TEST_F(RegistryNotice, StoredSevenAndTheEighthShows) {
    CreateVolatileNoticeKey()->WriteDay(7);
    FakeDayEnvironment env;
    EXPECT_TRUE(ShowNoticeIfDue(env));
    uint32_t stored = 0;
    ASSERT_TRUE(OpenNoticeKey()->ReadDay(stored));
    EXPECT_EQ(stored, 8u);
}

TEST(LocalDate, DayOfMonthMatchesSystem) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    int day = LocalDayOfMonth();
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    EXPECT_EQ(day, now.wDay);
}

TEST(GlobalMemory, MovableZeroedResizable) {
    GlobalHandle h = GlobalBlockAlloc(40);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalBlockSize(h), 40u);
    unsigned char* p = static_cast<unsigned char*>(GlobalBlockLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);  // a movable block: handle and address differ
    for (int i = 0; i < 40; ++i) ASSERT_EQ(p[i], 0);
    // The fill marks the old bytes: after growth 0 to 39 must still hold 0xAB, while 40 to 3999
    // must be zero.
    std::memset(p, 0xAB, 40);
    GlobalBlockUnlock(h);
    // The block is unlocked first so that it may move while growing. The old p is stale afterwards
    // and has to be fetched again through bigger, which also takes over from h as the handle to
    // free.
    GlobalHandle bigger = GlobalBlockRealloc(h, 4000);
    ASSERT_NE(bigger, nullptr);
    // The system may round a block up, so only the lower bound is certain.
    EXPECT_GE(GlobalBlockSize(bigger), 4000u);
    p = static_cast<unsigned char*>(GlobalBlockLock(bigger));
    EXPECT_EQ(p[0], 0xAB);
    EXPECT_EQ(p[39], 0xAB);
    EXPECT_EQ(p[40], 0);
    EXPECT_EQ(p[3999], 0);
    GlobalBlockUnlock(bigger);
    // The low byte of GlobalFlags is the lock count; zero means that each lock was matched by an
    // unlock.
    EXPECT_EQ(GlobalFlags(static_cast<HGLOBAL>(bigger)) & GMEM_LOCKCOUNT, 0u);
    GlobalBlockFree(bigger);
}

TEST(GlobalMemory, FailuresLeaveTheBlock) {
    GlobalHandle h = GlobalBlockAlloc(16);
    ASSERT_NE(h, nullptr);
    // Half the address range can't be allocated, so this fails; h stays valid and still has to be
    // freed.
    EXPECT_EQ(GlobalBlockRealloc(h, ~size_t(0) / 2), nullptr);
    EXPECT_EQ(GlobalBlockSize(h), 16u);
    GlobalBlockFree(h);
    EXPECT_EQ(GlobalBlockRealloc(nullptr, 16), nullptr);
    EXPECT_EQ(GlobalBlockLock(nullptr), nullptr);
}

TEST(SystemText, AnsiCodePage) {
    std::wstring w;
    EXPECT_TRUE(SystemToWide("C:\\drawings\\plan.dxf", w));
    EXPECT_EQ(w, L"C:\\drawings\\plan.dxf");
    EXPECT_FALSE(SystemToWide(nullptr, w));
    // These bytes have the expected meaning only in code page 1252, where E9 is U+00E9 and 80 is
    // U+20AC.
    if (GetACP() == 1252) {
        EXPECT_TRUE(SystemToWide("caf\xE9 \x80", w));
        EXPECT_EQ(w, L"caf\u00E9 \u20AC");
        std::string back;
        EXPECT_TRUE(WideToSystem(w, back));
        EXPECT_EQ(back, "caf\xE9 \x80");
        // Code page 1252 has no such character, so the conversion must report failure and not pass
        // off a substitute as success.
        EXPECT_FALSE(WideToSystem(L"\u4E2D", back));
    }
}

}  // namespace
