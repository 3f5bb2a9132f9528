#include "view/DrawingFileKind.h"

#include "platform/PathText.h"

#include <fstream>

bool DwgByContent(const std::wstring& path, bool dwgByName) {
    char head[32] = {0};
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file) return dwgByName;
    file.read(head, sizeof head);
    return DwgByHead(std::string(head, size_t(file.gcount())), dwgByName);
}

bool DwgByHead(const std::string& head, bool dwgByName) {
    const size_t n = head.size();
    if (n >= 6 && (head.compare(0, 3, "AC1") == 0 || head.compare(0, 3, "AC2") == 0)) return true;
    if (n >= 18 && head.compare(0, 18, "AutoCAD Binary DXF") == 0) return false;
    // A text DXF starts with a group code: optional blanks (and a UTF-8
    // byte order mark), digits, then the end of the line.
    size_t i = n >= 3 && head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < n && (head[i] == ' ' || head[i] == '\t')) ++i;
    const size_t digits = i;
    while (i < n && head[i] >= '0' && head[i] <= '9') ++i;
    if (i > digits && i - digits <= 4) {
        while (i < n && (head[i] == ' ' || head[i] == '\t')) ++i;
        if (i < n && (head[i] == '\r' || head[i] == '\n')) return false;
    }
    return dwgByName;
}
