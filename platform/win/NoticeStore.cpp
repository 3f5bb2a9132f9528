/*
 * Keeps one day number as a registry value of the current user and supplies the local day to
 * compare with it. Both functions that obtain a key pass its handle to a RegistryNoticeKey, which
 * closes it on destruction, so the handle lives as long as the returned pointer.
 */
#include "platform/NoticeStore.h"

#include <windows.h>

namespace {

const wchar_t kKeyPath[] = L"SOFTWARE\\Plotvane";
const wchar_t kValueName[] = L"DDCValue";

class RegistryNoticeKey : public NoticeKey {
public:
    explicit RegistryNoticeKey(HKEY key) : key_(key) {}
    ~RegistryNoticeKey() override { RegCloseKey(key_); }
    RegistryNoticeKey(const RegistryNoticeKey&) = delete;
    RegistryNoticeKey& operator=(const RegistryNoticeKey&) = delete;

    bool ReadDay(uint32_t& day) override {
        DWORD value = 0, size = sizeof value, type = 0;
        LONG rc = RegQueryValueExW(key_, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        // A missing value, or one that is not four bytes long, counts as no stored day and leaves
        // `day` untouched.
        if (rc != ERROR_SUCCESS || size != sizeof value) return false;
        day = value;
        return true;
    }

    bool WriteDay(uint32_t day) override {
        DWORD value = day;
        return RegSetValueExW(key_, kValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
               ERROR_SUCCESS;
    }

private:
    HKEY key_;
};

}  // namespace

std::unique_ptr<NoticeKey> OpenNoticeKey() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return nullptr;
    return std::make_unique<RegistryNoticeKey>(key);
}

std::unique_ptr<NoticeKey> CreateVolatileNoticeKey() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The handle may set values but not query them. A key created as volatile is gone once the
    // user's registry hive is unloaded.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, nullptr, REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return nullptr;
    return std::make_unique<RegistryNoticeKey>(key);
}

int LocalDayOfMonth() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wDay;
}
