/*
 * Turns colour text from the command line into three bytes. ParseColor lowers the case first, then
 * tries the fixed names, then the six-digit and three-digit hex forms, and leaves the caller's
 * colour untouched when none fits.
 */
#include "cli/ColorSpec.h"

#include <cctype>

namespace {

// Gives -1 for a character that is no hex digit, which ParseColor takes as a reason to refuse the
// whole text.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool ParseColor(const std::string& text, Rgb& rgb) {
    std::string t;
    for (char c : text) t += char(std::tolower(static_cast<unsigned char>(c)));
    static const struct {
        const char* name;
        Rgb rgb;
    } kNames[] = {
        {"white", {255, 255, 255}}, {"black", {0, 0, 0}},       {"red", {255, 0, 0}},
        {"green", {0, 128, 0}},     {"lime", {0, 255, 0}},      {"blue", {0, 0, 255}},
        {"yellow", {255, 255, 0}},  {"cyan", {0, 255, 255}},    {"magenta", {255, 0, 255}},
        {"gray", {128, 128, 128}},  {"grey", {128, 128, 128}},  {"silver", {192, 192, 192}},
        {"navy", {0, 0, 128}},      {"maroon", {128, 0, 0}},    {"olive", {128, 128, 0}},
        {"teal", {0, 128, 128}},    {"purple", {128, 0, 128}},  {"orange", {255, 165, 0}},
    };
    for (const auto& n : kNames)
        if (t == n.name) {
            rgb = n.rgb;
            return true;
        }
    if (t.size() == 7 && t[0] == '#') {
        int v[6];
        for (int i = 0; i < 6; ++i)
            if ((v[i] = Hex(t[size_t(i) + 1])) < 0) return false;
        // Two digits make one channel: "#1a2b3c" gives 1*16+10 = 26, then 43 and 60.
        rgb = {uint8_t(v[0] * 16 + v[1]), uint8_t(v[2] * 16 + v[3]), uint8_t(v[4] * 16 + v[5])};
        return true;
    }
    if (t.size() == 4 && t[0] == '#') {
        int v[3];
        for (int i = 0; i < 3; ++i)
            if ((v[i] = Hex(t[size_t(i) + 1])) < 0) return false;
        // Times 17 repeats the digit, so "#f80" equals "#ff8800": 255, 136, 0.
        rgb = {uint8_t(v[0] * 17), uint8_t(v[1] * 17), uint8_t(v[2] * 17)};
        return true;
    }
    return false;
}
