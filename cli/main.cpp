// plotvane: renders DXF and DWG drawings to images, or to SVG or PDF.
#include "cli/Batch.h"
#include "cli/CommandOptions.h"
#include "cli/ExitCode.h"
#include "cli/InfoCommand.h"
#include "cli/StandardStreams.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Ends the process without running destructors or exit handlers, so it never returns; the int lets
// callers write it in a return statement. _Exit need not flush streams, so the standard ones are
// flushed here, and any other stream must be flushed or closed before the call.
int Finish(int status) {
    // The drawing of a large file holds millions of small objects; the
    // process ends here, so they are left to the system rather than freed
    // one by one.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// Ends the process through Finish, so the checks in main stop at the first problem.
int Usage(const std::string& text) {
    std::fprintf(stderr, "plotvane: %s\nRun with --help for more information.\n", text.c_str());
    return Finish(kExitUsage);
}

}  // namespace

// Parses the options, checks them against each other while completing the BatchRequest, then runs
// either RunInfo or RunBatch. The checks come first, so a usage error ends the command before any
// drawing is converted.
int main(int argc, char** argv) {
    CLI::App app{"Renders CAD drawings (DXF, and DWG R13 to R2018) to PNG, BMP, JPEG, TIFF or WebP images, or to "
                 "SVG or PDF.",
                 "plotvane"};
    app.set_version_flag("--version", std::string("plotvane ") + PLOTVANE_VERSION);
    app.footer(std::string("An INPUT or OUTPUT of - is standard input or output; -- ends the options, so that\n"
                           "the words after it are inputs even when they start with -.\n"
                           "--info exits 0 when every drawing was read and 1 when one was not.\n\n") +
               ExitCodeHelp());
    CommandOptions o;
    AddCommandOptions(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for these two as well, with exit code 0; app.exit prints their text.
        if (e.get_exit_code() == 0) return Finish(app.exit(e));  // --help, --version
        return Usage(e.what());
    }

    // Both are references into o, so the lines below complete the request held there.
    BatchRequest& batch = o.batch;
    RenderSettings& s = batch.settings;
    if (!o.background.empty()) {
        if (!ParseColor(o.background, s.background)) return Usage("--background: not a colour name or #rrggbb");
        s.hasBackground = true;
    }
    if (!o.scale.empty()) {
        s.scaleDenominator = ScaleDenominator(o.scale);
        if (s.scaleDenominator <= 0) return Usage("--scale: give it as 1:N");
    }
    s.layers = SplitList(o.layers);
    s.hideLayers = SplitList(o.hideLayers);
    if (!o.format.empty()) {
        if (!FormatFromName(o.format, batch.format))
            return Usage("--format " + o.format + ": not one of " + FormatNames());
        batch.hasFormat = true;
    } else {
        // The result is not looked at, and hasFormat stays as it was, unlike with --format.
        FormatFromExtension(batch.output, batch.format);
    }
    // Has to follow the choice of format. 1:N relates the drawing to lengths on paper, which
    // become pixels only through a dpi; vector outputs have paper lengths of their own.
    if (!o.scale.empty() && s.dpi <= 0 && !IsVectorFormat(batch.format))
        return Usage("--scale needs --dpi (or an .svg or .pdf output)");
    if (!o.page.empty() && !ParsePageSize(o.page, s.page))
        return Usage("--page " + o.page + ": not one of A4, A3, A2, A1, A0, Letter");
    // A quality of 0 counts as not given.
    if (o.quality) {
        if (!IsLossy(batch.format)) return Usage("--quality goes with JPEG or WebP outputs");
        s.quality = o.quality;
    }
    if (batch.verbose && batch.quiet) return Usage("give either -v or -q, not both");
    if ((o.json || o.jsonLines) && !o.info) return Usage("--json and --json-lines go with --info");
    if (o.json && o.jsonLines) return Usage("give either --json or --json-lines, not both");
    if (!o.font.empty()) {
        // Opened only to find out now whether it can be read; the settings carry the path, not the
        // stream.
        std::FILE* f = std::fopen(o.font.c_str(), "rb");
        if (!f) return Usage("--font " + o.font + ": cannot be read");
        std::fclose(f);
        s.fonts.mainFile = o.font;
    }
    if (!o.fontMap.empty()) {
        std::string problem;
        if (!ReadFontMapFile(o.fontMap, s.fonts.map, problem)) return Usage("--font-map " + o.fontMap + ": " + problem);
    }

    std::vector<std::string>& inputs = o.inputs;
    if (o.info) {
        if (inputs.empty()) return Usage("--info takes one or more INPUTs");
        // At most one of the two flags is set here, as both together were refused above.
        const InfoForm form = o.json ? InfoForm::Json : o.jsonLines ? InfoForm::JsonLines : InfoForm::Text;
        return Finish(RunInfo(inputs, stdout, form, &s.fonts));
    }
    if (o.thumbnail) {
        // plotvane --thumbnail SIZE INPUT OUTPUT, as a file manager runs it.
        if (o.size == 0 && inputs.size() == 3) {
            char* end = nullptr;
            // strtol stops at the first character that is no digit, so 128px leaves end on the p
            // and is refused; an empty word gives 0 and fails the range check.
            const long n = std::strtol(inputs[0].c_str(), &end, 10);
            if (*end || n < 1 || n > 16384) return Usage("--thumbnail: SIZE must be a number of pixels");
            o.size = int(n);
            inputs.erase(inputs.begin());
        }
        if (o.size == 0 || inputs.size() != 2) return Usage("--thumbnail takes SIZE INPUT OUTPUT");
        // From 256 in.dxf out.png the size is 256, the output out.png, and in.dxf stays as the one
        // input.
        s.fitBox = o.size;
        batch.output = inputs[1];
        inputs.pop_back();
        // Thumbnails are PNG whatever --format or the output's extension says.
        batch.hasFormat = true;
        batch.format = OutputFormat::Png;
    }
    if (inputs.empty()) return Usage("INPUT is required");
    batch.inputs = inputs;

    // With an image on standard output, anything else the process prints
    // goes to standard error.
    std::FILE* images = stdout;
    bool anyStdout = batch.output == "-";
    // An input of - goes to standard output only when neither an output nor an output folder is
    // named.
    for (const std::string& in : inputs) anyStdout = anyStdout || (in == "-" && batch.output.empty() && batch.outputDir.empty());
    if (anyStdout) images = TakeStandardOutputForImages();
    if (!images) return Usage("standard output cannot be used");
    return Finish(RunBatch(batch, stderr, images, stdin));
}
