#include "cli/VectorOutput.h"

#include "drawing/DrawingDatabase.h"
#include "plugin/ConversionDriver.h"
#include "render/VectorFile.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Extension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// "1:N" (or "N") to N; false unless N is a positive finite number.
bool ParseScale(const std::string& text, double& scale) {
    std::string t = text;
    const size_t colon = t.find(':');
    if (colon != std::string::npos) {
        if (t.substr(0, colon) != "1") return false;
        t = t.substr(colon + 1);
    }
    if (t.empty()) return false;
    char* end = nullptr;
    scale = std::strtod(t.c_str(), &end);
    return end && *end == 0 && std::isfinite(scale) && scale > 0;
}

}  // namespace

void AddVectorOptions(CLI::App& app, VectorArgs& v) {
    app.add_option("--page", v.page, "with .svg or .pdf: the paper size (A4, A3, A2, A1, A0, Letter)");
    app.add_flag("--landscape", v.landscape, "with --page: the paper turned");
    app.add_option("--scale", v.scale,
                   "with .svg or .pdf: 1:N on paper, one drawing unit ($INSUNITS, unitless as mm) being 1/N of it");
}

bool IsVectorOutput(const ConvertArgs& args) {
    const std::string ext = Extension(args.output);
    return ext == ".svg" || ext == ".pdf";
}

int RunVectorConvert(const ConvertArgs& args, const VectorArgs& v) {
    VectorOptions options;
    options.width = args.width;
    options.height = args.height;
    options.keepRatio = args.keepRatio;
    options.landscape = v.landscape;
    if (!v.page.empty() && !ParsePageSize(v.page, options.page)) {
        std::fprintf(stderr, "plotvane: --page %s: not one of A4, A3, A2, A1, A0, Letter\n", v.page.c_str());
        return 2;
    }
    if (!v.scale.empty() && !ParseScale(v.scale, options.scale)) {
        std::fprintf(stderr, "plotvane: --scale %s: give it as 1:N\n", v.scale.c_str());
        return 2;
    }

    char buffer[256] = {0};
    bool noFont = false;
    DrawingDatabase drawing;
    const bool read =
        ReadDrawingFile(drawing, args.input.c_str(), LooksLikeDwg(args.input), args.black, buffer, sizeof buffer, &noFont);
    if (noFont) std::fprintf(stderr, "plotvane: no font found: texts are not drawn\n");
    if (!read) {
        std::fprintf(stderr, "plotvane: %s: %s\n", args.input.c_str(), buffer);
        return 1;
    }
    const VectorFormat format = Extension(args.output) == ".svg" ? VectorFormat::Svg : VectorFormat::Pdf;
    std::string error;
    if (!WriteVectorFile(drawing, args.output, format, options, error)) {
        std::fprintf(stderr, "plotvane: %s: %s\n", args.output.c_str(), error.c_str());
        return 3;
    }
    return 0;
}
