// The floating-point forms of <charconv> that the standard library of the
// browser build's compiler (libc++ 13) lacks, made from the C library's
// conversions (the module runs in the "C" locale). Included before every
// source of the browser build; the native builds never see it.
#pragma once

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

// The shortest text that reads back as the same double.
inline to_chars_result to_chars(char* first, char* last, double value) {
    char text[40];
    int n = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        n = std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    if (n <= 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, text, size_t(n));
    return {first + n, errc()};
}

// The general format only: no blanks, no '+', no hexadecimal.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    char text[512];
    const size_t n = size_t(last - first);
    if (n == 0 || n >= sizeof text || *first == '+' || *first == ' ' || *first == '\t')
        return {first, errc::invalid_argument};
    std::memcpy(text, first, n);
    text[n] = 0;
    if (std::strchr(text, 'x') || std::strchr(text, 'X')) return {first, errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - text), errc::result_out_of_range};
    value = v;
    return {first + (end - text), errc()};
}

}  // namespace std
#endif
