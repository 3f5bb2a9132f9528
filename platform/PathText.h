// The host hands file paths over as 8-bit text in the system's multibyte
// encoding; the readers take them as wide strings.
#pragma once

#include <filesystem>
#include <string>

// Converts the whole path, whatever its length. False (and `wide` empty)
// when the bytes are not text in the system's encoding.
bool PathToWide(const std::string& path, std::wstring& wide);

// The wide path as the operating system's own path, for opening the file.
// Never throws: characters the system cannot name give a path that opens nothing.
std::filesystem::path NativePath(const std::wstring& wide);
