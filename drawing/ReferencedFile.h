// Where a file a drawing refers to by a stored path (the drawing of an
// external reference, the picture of an image) is found, for both readers.
#pragma once

#include <filesystem>
#include <string>

struct ReferencedFile {
    // The file to open, as the system names it; empty when none was found.
    std::filesystem::path path;
    // The same as the readers take it (NativePath gives `path` back).
    std::wstring wide;
    // Something was found under a candidate name that is no regular file
    // (a folder, a device, a pipe): it is never opened.
    bool notAFile = false;
};

// Longest stored path looked for, in characters.
constexpr size_t kMaxReferencedPath = 4096;

// Looks for the file `stored` names (either separator, '\\' or '/'), for the
// drawing at `hostPath`, in this order:
//   1. the stored path itself, when it is absolute;
//   2. the stored path below the host drawing's folder, when it is relative
//      ("xref\\a.dwg", "..\\parts\\a.dwg", ".\\a.dwg");
//   3. its file name beside the host drawing, then the same name in any
//      case of its ASCII letters (a drawing made on Windows names
//      "PLAN.DWG" for plan.dwg), among the first kMaxFolderEntries entries.
// A drive letter or a network share ("C:\\", "\\\\server\\") is absolute on
// Windows and on other systems leaves only step 3. A drawing with no path of
// its own (`hostPath` empty: read from memory) takes step 1 alone. Only
// regular files are taken (symbolic links are followed); nothing is opened.
ReferencedFile FindReferencedFile(const std::wstring& stored, const std::wstring& hostPath);

// Folder entries step 3 looks through for a name in another case.
constexpr size_t kMaxFolderEntries = 4096;
