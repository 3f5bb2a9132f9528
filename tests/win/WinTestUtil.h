// Small helpers of the Windows tests: a scratch folder and whole-file access.
#pragma once

#include <windows.h>

#include <string>

// GetTempPathW ends its result with a backslash, so the name is appended as it is. A folder left
// from an earlier run is reused with its contents.
inline std::wstring ScratchFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + name;
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

// CREATE_ALWAYS replaces an old file whole. When the file cannot be opened, nothing is written and
// no error is reported.
inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

// A missing file and an empty one both give an empty string.
inline std::string ReadBytes(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::string();
    std::string out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(f);
    return out;
}

// Both conversions copy character by character without a code page, which keeps plain ASCII text
// intact.
inline std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
inline std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
