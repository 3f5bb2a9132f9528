#include "cli/LayoutChoice.h"

#include "drawing/DrawingDatabase.h"

#include <algorithm>
#include <cctype>

namespace {

std::wstring Widen(const std::string& text) {
    // UTF-8 to code points; an invalid byte stands for itself.
    std::wstring w;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (i + size_t(extra) >= text.size() + (extra ? 0 : 1)) extra = 0;
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + size_t(k)]);
            valid = valid && (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!valid) {
            extra = 0;
            cp = c;
        }
        w.push_back(wchar_t(cp));
        i += size_t(extra) + 1;
    }
    return w;
}

}  // namespace

std::string LayoutNameText(const std::wstring& name) {
    std::string out;
    for (wchar_t wc : name) {
        const uint32_t c = uint32_t(wc);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | ((c >> 18) & 0x07)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool ChooseLayouts(const DrawingDatabase& db, const std::string& wanted, std::vector<int32_t>& chosen,
                   std::string& message) {
    chosen.clear();
    if (wanted.empty()) return true;
    std::string lower = wanted;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "all") {
        bool model = false;
        for (size_t i = 0; i < db.layouts.size(); ++i) model = model || db.layouts[i].model;
        if (!model) chosen.push_back(-1);
        for (size_t i = 0; i < db.layouts.size(); ++i) chosen.push_back(int32_t(i));
        return true;
    }
    const int32_t found = FindLayout(db.layouts, Widen(wanted));
    if (found >= 0) {
        chosen.push_back(found);
        return true;
    }
    if ((lower == "model") && db.layouts.empty()) {
        chosen.push_back(-1);
        return true;
    }
    message = "no layout named \"" + wanted + "\"; the layouts are: ";
    if (db.layouts.empty()) message += "Model (the drawing has no paper space)";
    for (size_t i = 0; i < db.layouts.size(); ++i) message += (i ? ", " : "") + LayoutNameText(db.layouts[i].name);
    return false;
}

std::string LayoutOutputPath(const std::string& output, const std::wstring& layoutName) {
    std::string safe;
    for (char c : LayoutNameText(layoutName)) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool keep = u >= 0x80 || std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == ' ';
        safe.push_back(keep ? c : '_');
    }
    if (safe.find_first_not_of(". ") == std::string::npos) safe = "layout";
    const size_t slash = output.find_last_of('/');
    const size_t dot = output.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return output + "-" + safe;
    return output.substr(0, dot) + "-" + safe + output.substr(dot);
}
