/*
 * Maps format names and path extensions to OutputFormat values and answers what a format can hold.
 * Names and extensions meet in one lower-case table: an extension is cut from the path, loses its
 * dot and is looked up as a name. The functions keep no state, and the lookups leave the format
 * argument untouched when nothing matches.
 */
#include "cli/OutputFormat.h"

#include <algorithm>
#include <cctype>

namespace {

// Entries must be lower case, because the key is lowered before it is compared.
const struct {
    const char* name;
    OutputFormat format;
} kNames[] = {
    {"png", OutputFormat::Png},
    {"bmp", OutputFormat::Bmp},
    {"jpg", OutputFormat::Jpeg},
    {"jpeg", OutputFormat::Jpeg},
    {"tif", OutputFormat::Tiff},
    {"tiff", OutputFormat::Tiff},
    {"webp", OutputFormat::Webp},
    {"svg", OutputFormat::Svg},
    {"pdf", OutputFormat::Pdf},
};

std::string Lower(std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return t;
}

}  // namespace

bool FormatFromName(const std::string& name, OutputFormat& format) {
    const std::string key = Lower(name);
    for (const auto& n : kNames)
        if (key == n.name) {
            format = n.format;
            return true;
        }
    return false;
}

bool FormatFromExtension(const std::string& path, OutputFormat& format) {
    const std::string ext = LowerExtension(path);
    // The empty test comes first, since substr(1) throws on an empty string. "plan." passes it but
    // leaves an empty name, which no entry matches.
    return !ext.empty() && FormatFromName(ext.substr(1), format);
}

const char* FormatExtension(OutputFormat format) {
    switch (format) {
    case OutputFormat::Png: return ".png";
    case OutputFormat::Bmp: return ".bmp";
    case OutputFormat::Jpeg: return ".jpg";
    case OutputFormat::Tiff: return ".tif";
    case OutputFormat::Webp: return ".webp";
    case OutputFormat::Svg: return ".svg";
    case OutputFormat::Pdf: return ".pdf";
    }
    // Reached only by a value outside the enumerators.
    return ".png";
}

bool IsVectorFormat(OutputFormat format) { return format == OutputFormat::Svg || format == OutputFormat::Pdf; }

bool HasAlpha(OutputFormat format) {
    return format != OutputFormat::Bmp && format != OutputFormat::Jpeg;
}

bool IsLossy(OutputFormat format) { return format == OutputFormat::Jpeg || format == OutputFormat::Webp; }

const char* FormatNames() { return "png, bmp, jpeg, tiff, webp, svg or pdf"; }

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(path.substr(dot));
}
