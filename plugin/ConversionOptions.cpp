#include "plugin/ConversionOptions.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxOptionText = 50;

// The leading decimal integer of the text: leading white space and a sign are
// accepted, parsing stops at the first other character, no digits give 0.
// Values beyond the 32-bit range are held at its ends.
int32_t LeadingInteger(const std::string& t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        if (v > 1LL + INT_MAX) v = 1LL + INT_MAX;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return int32_t(v);
}

// The value text of the first occurrence of key: up to the next ';' or the end.
bool ValueOf(const std::string& s, const char* key, std::string& value) {
    const size_t at = s.find(key);
    if (at == std::string::npos) return false;
    const size_t begin = at + std::strlen(key);
    const size_t end = s.find(';', begin);
    value = s.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

}  // namespace

ConversionOptions ParseOptions(const char* text) {
    ConversionOptions o;
    if (!text) return o;
    size_t len = 0;
    while (len < kMaxOptionText && text[len]) ++len;
    if (len == 0 || len >= kMaxOptionText) return o;
    const std::string s(text, len);

    std::string v;
    if (ValueOf(s, "w=", v) && !v.empty()) o.width = LeadingInteger(v);
    if (ValueOf(s, "h=", v) && !v.empty()) o.height = LeadingInteger(v);
    if (ValueOf(s, "prop=", v)) o.keepRatio = LeadingInteger(v) != 0;
    if (ValueOf(s, "blackbg=", v)) o.blackBackground = LeadingInteger(v) != 0;
    return o;
}
