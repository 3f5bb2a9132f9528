/*
 * Resolves a layout request to indexes into the drawing's layouts, where -1 stands for model space
 * that has no layout of its own, and builds an output path from a layout's name. A request is
 * tried as empty, then as "all", then as a layout name, and last as "model". LayoutNameText
 * supplies the UTF-8 that both the error message and the path use.
 */
#include "cli/LayoutChoice.h"

#include "drawing/DrawingDatabase.h"
#include "entities/ReaderText.h"

#include <algorithm>
#include <cctype>

std::string LayoutNameText(const std::wstring& name) {
    return CodePointsToUtf8(std::u32string(name.begin(), name.end()));
}

bool ChooseLayouts(const DrawingDatabase& db, const std::string& wanted, std::vector<int32_t>& chosen,
                   std::string& message) {
    chosen.clear();
    if (wanted.empty()) return true;
    std::string lower = wanted;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "all") {
        // With layouts A and B, neither marked as model, the result is -1, 0, 1.
        bool model = false;
        for (size_t i = 0; i < db.layouts.size(); ++i) model = model || db.layouts[i].model;
        if (!model) chosen.push_back(-1);
        for (size_t i = 0; i < db.layouts.size(); ++i) chosen.push_back(int32_t(i));
        return true;
    }
    const int32_t found = FindLayout(db.layouts, LayoutName(Utf8ToCodePoints(wanted)));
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
        // Bytes from 0x80 up belong to UTF-8 sequences, which would break if only some of their
        // bytes were replaced.
        const bool keep = u >= 0x80 || std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == ' ';
        safe.push_back(keep ? c : '_');
    }
    if (safe.find_first_not_of(". ") == std::string::npos) safe = "layout";
    const size_t slash = output.find_last_of('/');
    const size_t dot = output.find_last_of('.');
    // A dot before the last slash is part of a directory: "out.d/plan" with A1 gives
    // "out.d/plan-A1".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return output + "-" + safe;
    return output.substr(0, dot) + "-" + safe + output.substr(dot);
}
