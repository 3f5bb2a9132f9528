/*
 * Moves the dialog's width, height and two flags between an INI file and an OptionsFields.
 * ShowPluginOptions loads the fields and runs the dialog with a callback that saves what it is
 * given. An empty path stands for no file throughout: loading then gives the defaults and saving
 * reports success without writing.
 */
#include "plugin/PluginSettings.h"

#include "platform/IniStore.h"
#include "platform/SystemText.h"

#include <cwctype>

namespace {

const wchar_t kSection[] = L"Plugins";
// Buffer of the profile reads: 9 characters and the terminator.
constexpr size_t kReadCapacity = kSettingTextMax + 1;

}  // namespace

// Looks for a nonzero digit instead of computing the number, so a long row of digits cannot
// overflow. In "-007x" the 7 sets the flag; in "0 5" the scan stops at the space and the flag
// stays clear.
bool FlagFromText(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ++i;
    bool nonzero = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (text[i] != L'0') nonzero = true;
    return nonzero;
}

OptionsFields LoadPluginOptions(const std::wstring& iniFile) {
    auto read = [&](const wchar_t* key, const wchar_t* def) {
        if (iniFile.empty()) return std::wstring(def);
        return IniReadString(iniFile, kSection, key, def, kReadCapacity);
    };
    OptionsFields fields;
    fields.width = read(L"DXF_W", L"1024");
    fields.height = read(L"DXF_H", L"768");
    fields.ratio = FlagFromText(read(L"DXF_Ratio", L"0"));
    fields.blackBackground = FlagFromText(read(L"DXF_BlackBackground", L"0"));
    return fields;
}

bool SavePluginOptions(const std::wstring& iniFile, const OptionsFields& fields) {
    if (iniFile.empty()) return true;
    // A failed write does not undo the keys written before it; they keep their new values.
    return IniWriteString(iniFile, kSection, L"DXF_W", fields.width.substr(0, kSettingTextMax)) &&
           IniWriteString(iniFile, kSection, L"DXF_H", fields.height.substr(0, kSettingTextMax)) &&
           IniWriteString(iniFile, kSection, L"DXF_Ratio", fields.ratio ? L"1" : L"0") &&
           IniWriteString(iniFile, kSection, L"DXF_BlackBackground", fields.blackBackground ? L"1" : L"0");
}

std::wstring SaveFailedMessage(const std::wstring& iniFile) {
    return L"The settings could not be saved to " + iniFile + L".";
}

int ShowPluginOptions(void* parentWindow, const char* iniPath) {
    std::wstring file;
    // A failed conversion ends as the empty path, whatever it left in file.
    if (!iniPath || !SystemToWide(iniPath, file)) file.clear();

    OptionsFields edited = LoadPluginOptions(file);
    RunOptionsDialog(parentWindow, edited, [&file](const OptionsFields& pressed) {
        OptionsFields cut = pressed;
        cut.width = cut.width.substr(0, kSettingTextMax);
        cut.height = cut.height.substr(0, kSettingTextMax);
        // An empty string tells the dialog that the save worked.
        return SavePluginOptions(file, cut) ? std::wstring() : SaveFailedMessage(file);
    });
    return 0;
}
