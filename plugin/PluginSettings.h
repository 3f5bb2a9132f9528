// The settings of the options dialog, kept in section "Plugins" of the
// host's INI file, and the dialog's run (the body of ShowPlugInOptions).
#pragma once

#include "platform/PluginDialogs.h"

#include <string>

// Texts of width and height hold at most this many characters.
constexpr size_t kSettingTextMax = 9;

// A stored flag is set when its text starts with a decimal integer other than
// 0 (white space and a sign allowed): "1", "2", "-1" set it; "0", "", "yes" do not.
bool FlagFromText(const std::wstring& text);


// Reads the four keys of section "Plugins" (defaults "1024", "768", "0", "0").
OptionsFields LoadPluginOptions(const std::wstring& iniFile);
// Writes "DXF_W", "DXF_H", "DXF_Ratio", "DXF_BlackBackground", in this order,
// stopping at the first key that cannot be written. False when a key could
// not be written; true for an empty path, which is never written to.
bool SavePluginOptions(const std::wstring& iniFile, const OptionsFields& fields);

// What the options dialog shows when the settings cannot be written to `iniFile`.
std::wstring SaveFailedMessage(const std::wstring& iniFile);

// Converts the host's 8-bit INI path, reloads the settings, runs the dialog
// and writes the settings on OK; nothing is written on Cancel or when the
// dialog cannot be shown. When the write fails the dialog says so and stays
// open. An empty or unconvertible path is never written to (the dialog then
// shows the defaults and OK closes it). Always 0.
int ShowPluginOptions(void* parentWindow, const char* iniPath);
