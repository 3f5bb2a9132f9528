#include "cli/DxfHeader.h"

#include "platform/PathText.h"

#include <cstdlib>
#include <fstream>

namespace {

void Trim(std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    s.erase(0, i);
}

const char* const kUnits[] = {
    "unitless",    "inches",      "feet",        "miles",      "millimeters", "centimeters", "meters",
    "kilometers",  "microinches", "mils",        "yards",      "angstroms",   "nanometers",  "microns",
    "decimeters",  "decameters",  "hectometers", "gigameters", "astronomical units", "light years", "parsecs",
};

}  // namespace

DxfHeaderFacts ReadDxfHeaderFacts(const std::string& path) {
    DxfHeaderFacts facts;
    std::wstring wide;
    if (!PathToWide(path, wide)) return facts;
    std::ifstream in(NativePath(wide), std::ios::binary);
    std::string line;
    // The header comes first; its variables are found in its first lines or not at all.
    for (int lines = 0; lines < 200000 && std::getline(in, line); ++lines) {
        Trim(line);
        if (line == "ENDSEC") break;
        if (line != "$ACADVER" && line != "$INSUNITS") continue;
        std::string code, value;
        if (!std::getline(in, code) || !std::getline(in, value)) break;
        lines += 2;
        Trim(value);
        if (line == "$ACADVER") {
            facts.release = value;
        } else {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            facts.insUnits = end != value.c_str() && v >= 0 && v < 1000 ? int(v) : -1;
        }
    }
    return facts;
}

const char* UnitsName(int code) {
    if (code < 0 || size_t(code) >= sizeof kUnits / sizeof kUnits[0]) return "unitless";
    return kUnits[code];
}
