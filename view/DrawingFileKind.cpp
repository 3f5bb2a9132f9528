#include "view/DrawingFileKind.h"

#include "platform/PathText.h"

#include <cstring>
#include <fstream>

bool DwgByContent(const std::wstring& path, bool dwgByName) {
    char head[32] = {0};
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file) return dwgByName;
    file.read(head, sizeof head);
    const size_t n = size_t(file.gcount());
    if (n >= 6 && (std::memcmp(head, "AC1", 3) == 0 || std::memcmp(head, "AC2", 3) == 0)) return true;
    if (n >= 18 && std::memcmp(head, "AutoCAD Binary DXF", 18) == 0) return false;
    // A text DXF starts with a group code: optional blanks (and a UTF-8
    // byte order mark), digits, then the end of the line.
    size_t i = 0;
    if (n >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0) i = 3;
    while (i < n && (head[i] == ' ' || head[i] == '\t')) ++i;
    const size_t digits = i;
    while (i < n && head[i] >= '0' && head[i] <= '9') ++i;
    if (i > digits && i - digits <= 4) {
        while (i < n && (head[i] == ' ' || head[i] == '\t')) ++i;
        if (i < n && (head[i] == '\r' || head[i] == '\n')) return false;
    }
    return dwgByName;
}
