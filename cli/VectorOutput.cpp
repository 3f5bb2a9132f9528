/*
 * Converts one drawing to SVG or PDF: the settings become VectorOptions, the input is read into a
 * DrawingDatabase, and WriteVectorFile writes that out. A failing stage prints its reason and
 * returns an exit code of its own. The paper size is checked first, so a wrong one is reported
 * before the drawing is read.
 */
#include "cli/VectorOutput.h"

#include "cli/ExitCode.h"
#include "drawing/DrawingDatabase.h"
#include "plugin/ConversionDriver.h"
#include "view/VectorFile.h"

#include <CLI/CLI.hpp>

#include <cstdio>

void AddVectorOptions(CLI::App& app, VectorArgs& v) {
    app.add_option("--page", v.page, "with .svg or .pdf: the paper size (A4, A3, A2, A1, A0, Letter)");
    app.add_flag("--landscape", v.landscape, "with --page: the paper turned");
}

bool IsVectorOutput(const std::string& output) {
    const std::string ext = LowerExtension(output);
    return ext == ".svg" || ext == ".pdf";
}

int RunVectorConvert(const std::string& input, const std::string& output, const RenderSettings& s,
                     const VectorArgs& v) {
    VectorOptions options;
    options.width = s.width;
    options.height = s.height;
    options.keepRatio = s.keepRatio;
    options.landscape = v.landscape;
    // Without a positive denominator the default scale of VectorOptions stays.
    if (s.scaleDenominator > 0) options.scale = s.scaleDenominator;
    if (!v.page.empty() && !ParsePageSize(v.page, options.page)) {
        std::fprintf(stderr, "plotvane: --page %s: not one of A4, A3, A2, A1, A0, Letter\n", v.page.c_str());
        return kExitUsage;
    }

    // Receives the reader's reason; zeroed so that it prints as an empty text if nothing is put
    // there.
    char buffer[256] = {0};
    bool noFont = false;
    DrawingDatabase drawing;
    const bool read = ReadDrawingFile(drawing, input.c_str(), LowerExtension(input) == ".dwg", s.black, buffer,
                                      sizeof buffer, &noFont);
    // A missing font is only a warning, and is printed whether or not the read succeeded.
    if (noFont) std::fprintf(stderr, "plotvane: no font found: texts are not drawn\n");
    if (!read) {
        std::fprintf(stderr, "plotvane: %s: %s\n", input.c_str(), buffer);
        return kExitBadDrawing;
    }
    // Any extension other than .svg gives PDF, so the output must have passed IsVectorOutput
    // before.
    const VectorFormat format = LowerExtension(output) == ".svg" ? VectorFormat::Svg : VectorFormat::Pdf;
    std::string error;
    if (!WriteVectorFile(drawing, output, format, options, error)) {
        std::fprintf(stderr, "plotvane: %s: %s\n", output.c_str(), error.c_str());
        return kExitNoImage;
    }
    return kExitOk;
}
