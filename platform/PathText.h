// The host hands file paths over as 8-bit text in the system's multibyte
// encoding; the readers take them as wide strings.
#pragma once

#include <filesystem>
#include <string>

// Converts the whole path, whatever its length. False (and `wide` empty)
// when the bytes are not text in the system's encoding. On Linux, where a
// name is any bytes, that is only a path holding a zero byte: bytes that are
// no UTF-8 are carried in a form NativePath gives back unchanged.
bool PathToWide(const std::string& path, std::wstring& wide);

// The wide path as the operating system's own path, for opening the file.
// Never throws: characters the system cannot name give a path that opens nothing.
// For every path PathToWide accepts, the result names the same bytes.
std::filesystem::path NativePath(const std::wstring& wide);
