// plotvane: renders DXF and DWG drawings to PNG or BMP images.
#include "cli/Batch.h"
#include "cli/ExitCode.h"
#include "cli/InfoCommand.h"
#include "cli/StandardStreams.h"
#include "cli/VectorOutput.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitList(const std::vector<std::string>& items) {
    std::vector<std::string> names;
    for (const std::string& item : items) {
        size_t start = 0;
        while (start <= item.size()) {
            const size_t comma = item.find(',', start);
            const std::string name = item.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!name.empty()) names.push_back(name);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return names;
}

// "1:50", "1/50" or "50": the denominator, or 0 when it is none.
double ScaleDenominator(const std::string& text) {
    std::string t = text;
    const size_t sep = t.find_first_of(":/");
    char* end = nullptr;
    if (sep != std::string::npos) {
        const double num = std::strtod(t.substr(0, sep).c_str(), &end);
        const std::string rest = t.substr(sep + 1);
        const double den = std::strtod(rest.c_str(), &end);
        if (*end || !(num > 0) || !(den > 0)) return 0;
        return den / num;
    }
    const double den = std::strtod(t.c_str(), &end);
    return *end || !(den > 0) ? 0 : den;
}

int Finish(int status) {
    // The drawing of a large file holds millions of small objects; the
    // process ends here, so they are left to the system rather than freed
    // one by one.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Renders CAD drawings (DXF, and DWG R13 to R2018) to PNG or BMP images, or to SVG or PDF.",
                 "plotvane"};
    app.set_version_flag("--version", std::string("plotvane ") + PLOTVANE_VERSION);
    app.footer(std::string("An INPUT or OUTPUT of - is standard input or output.\n") +
               "--info exits 0 when the drawing was read and 1 when it was not.\n\n" + ExitCodeHelp());

    BatchRequest batch;
    RenderSettings& s = batch.settings;
    std::vector<std::string> inputs;
    app.add_option("INPUT", inputs, "drawings (DXF or DWG, told by their content), folders with --recursive, or -");
    app.add_option("-o,--output", batch.output,
                   "the image to write (.png or .bmp, - for standard output; .svg or .pdf as vectors) or, ending in /, "
                   "a folder for the images; "
                   "default: beside each input, with .png");
    app.add_option("--output-dir", batch.outputDir, "write the images into this folder, under their inputs' names");
    app.add_flag("-r,--recursive", batch.recursive, "convert the DXF and DWG files in the folders given, and below");
    app.add_option("-j,--jobs", batch.jobs, "conversions at once (default: one per core)")->check(CLI::Range(1, 1024));
    std::string format;
    app.add_option("--format", format, "png or bmp, when the output name does not say")
        ->check(CLI::IsMember({"png", "bmp"}));
    app.add_option("--width", s.width, "image width in pixels")->check(CLI::Range(1, 1 << 30));
    app.add_option("--height", s.height, "image height in pixels")->check(CLI::Range(1, 1 << 30));
    app.add_flag("--keep-ratio", s.keepRatio, "with both --width and --height: keep the drawing's aspect");
    app.add_flag("--black", s.black, "black background");
    std::string background;
    app.add_option("--background", background, "background colour: a name (white, black, ...) or #rrggbb");
    app.add_flag("--transparent", s.transparent, "PNG with alpha 0 where the background shows");
    std::vector<std::string> layers, hidden;
    app.add_option("--layers", layers, "draw only these layers (A,B,...)")->delimiter(',');
    app.add_option("--hide-layers", hidden, "do not draw these layers (C,...)")->delimiter(',');
    app.add_option("--dpi", s.dpi, "size the image from the drawing's units at this resolution (see --scale)")
        ->check(CLI::Range(1.0, 100000.0));
    std::string scale;
    app.add_option("--scale", scale,
                   "with --dpi, or with .svg or .pdf: the drawing's scale, 1:N (one drawing unit, in the drawing's "
                   "units and millimetres when it has none, is 1/N of its length on paper)");
    app.add_option("--layout", s.layout,
                   "draw this layout (its name, any case) in place of model space, or \"all\": every layout, model "
                   "space first, each into OUTPUT-LAYOUT.png (one page each in a .pdf)");
    VectorArgs vector;
    AddVectorOptions(app, vector);
    bool info = false, json = false, thumbnail = false;
    app.add_flag("--info", info,
                 "print what the drawing holds (release, objects, layers, blocks, extents, units, checksums); no image");
    app.add_flag("--json", json, "with --info: the same facts as one JSON object");
    app.add_flag("--thumbnail", thumbnail,
                 "thumbnailer form: plotvane --thumbnail SIZE INPUT OUTPUT (or -s SIZE INPUT OUTPUT); "
                 "a PNG of at most SIZE pixels on its long side");
    int size = 0;
    app.add_option("-s,--size", size, "with --thumbnail: the long side in pixels")->check(CLI::Range(1, 16384));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return Finish(app.exit(e));  // --help, --version
        std::fprintf(stderr, "plotvane: %s\nRun with --help for more information.\n", e.what());
        return Finish(kExitUsage);
    }
    auto usage = [&](const char* text) {
        std::fprintf(stderr, "plotvane: %s\nRun with --help for more information.\n", text);
        return Finish(kExitUsage);
    };

    if (!background.empty()) {
        if (!ParseColor(background, s.background)) return usage("--background: not a colour name or #rrggbb");
        s.hasBackground = true;
    }
    if (!scale.empty()) {
        s.scaleDenominator = ScaleDenominator(scale);
        if (s.scaleDenominator <= 0) return usage("--scale: give it as 1:N");
        if (s.dpi <= 0 && !IsVectorOutput(batch.output)) return usage("--scale needs --dpi (or an .svg or .pdf output)");
    }
    s.layers = SplitList(layers);
    s.hideLayers = SplitList(hidden);
    if (!format.empty()) {
        batch.hasFormat = true;
        batch.format = format == "bmp" ? ImageFormat::Bmp : ImageFormat::Png;
    }
    if (json && !info) return usage("--json goes with --info");

    if (info) {
        if (inputs.size() != 1) return usage("--info takes one INPUT");
        return Finish(RunInfo(inputs[0], stdout, json));
    }
    if (thumbnail) {
        // plotvane --thumbnail SIZE INPUT OUTPUT, as a file manager runs it.
        if (size == 0 && inputs.size() == 3) {
            char* end = nullptr;
            const long n = std::strtol(inputs[0].c_str(), &end, 10);
            if (*end || n < 1 || n > 16384) return usage("--thumbnail: SIZE must be a number of pixels");
            size = int(n);
            inputs.erase(inputs.begin());
        }
        if (size == 0 || inputs.size() != 2) return usage("--thumbnail takes SIZE INPUT OUTPUT");
        s.fitBox = size;
        batch.output = inputs[1];
        inputs.pop_back();
        batch.hasFormat = true;
        batch.format = ImageFormat::Png;
    }
    if (inputs.empty()) return usage("INPUT is required");
    if (IsVectorOutput(batch.output)) {
        if (inputs.size() != 1 || inputs[0] == "-") return usage("an .svg or .pdf output takes one INPUT file");
        return Finish(RunVectorConvert(inputs[0], batch.output, s, vector));
    }
    batch.inputs = inputs;

    // With an image on standard output, anything else the process prints
    // goes to standard error.
    std::FILE* images = stdout;
    bool anyStdout = batch.output == "-";
    for (const std::string& in : inputs) anyStdout = anyStdout || (in == "-" && batch.output.empty() && batch.outputDir.empty());
    if (anyStdout) images = TakeStandardOutputForImages();
    if (!images) return usage("standard output cannot be used");
    return Finish(RunBatch(batch, stderr, images, stdin));
}
