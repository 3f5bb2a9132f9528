/*
 * Registers the command's options with CLI11 and turns two kinds of text value into lists and
 * numbers. AddCommandOptions runs the group functions below in turn; they store references to
 * fields of one CommandOptions, which CLI11 fills when the app parses, so that object must outlive
 * the parse. Some values go straight into the batch request or its render settings, while others
 * stay as text in CommandOptions. SplitList and ScaleDenominator read such text once parsing is
 * done.
 */
#include "cli/CommandOptions.h"

#include "cli/OutputFormat.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

namespace {

void AddInputOptions(CLI::App& app, CommandOptions& o) {
    app.add_option("INPUT", o.inputs, "drawings (DXF or DWG, told by their content), folders with --recursive, or -");
    app.add_flag("-r,--recursive", o.batch.recursive, "convert the DXF and DWG files in the folders given, and below");
    app.add_option("-j,--jobs", o.batch.jobs, "conversions at once (default: one per core)")->check(CLI::Range(1, 1024));
}

void AddOutputOptions(CLI::App& app, CommandOptions& o) {
    app.add_option("-o,--output", o.batch.output,
                   "the file to write (.png, .bmp, .jpg, .tif or .webp; .svg or .pdf as vectors; - for standard output) "
                   " or, ending in /, a folder for the outputs; default: beside each input, with .png");
    app.add_option("--output-dir", o.batch.outputDir, "write the outputs into this folder, under their inputs' names");
    // Kept as text with no check attached, so an unknown format name passes the parse.
    app.add_option("--format", o.format, std::string(FormatNames()) + ", when the output name does not say");
    // The range is checked on a value that is given, so the field's initial 0 can still mean "not
    // given": typing 0 is refused.
    app.add_option("--quality", o.quality, "JPEG and WebP quality, 1 to 100 (default 90)")->check(CLI::Range(1, 100));
    app.add_flag("-v,--verbose", o.batch.verbose, "a line for every input: its output, the time and the size");
    app.add_flag("-q,--quiet", o.batch.quiet, "no progress line on a terminal");
}

void AddImageOptions(CLI::App& app, CommandOptions& o) {
    // Must be a reference: the options bind to these fields, and a local copy would be gone by the
    // time CLI11 writes to them.
    RenderSettings& s = o.batch.settings;
    // Starts at 1 because 0 in the settings means no width.
    app.add_option("--width", s.width, "image width in pixels")->check(CLI::Range(1, 1 << 30));
    app.add_option("--height", s.height, "image height in pixels")->check(CLI::Range(1, 1 << 30));
    app.add_flag("--keep-ratio", s.keepRatio, "with both --width and --height: keep the drawing's aspect");
    app.add_flag("--black", s.black, "black background");
    app.add_option("--background", o.background, "background colour: a name (white, black, ...) or #rrggbb");
    app.add_flag("--transparent", s.transparent,
                 "no background: alpha 0 where it shows (PNG, TIFF, WebP), no background on SVG and PDF pages");
    // The bounds are doubles so that a fractional resolution such as 72.5 is accepted.
    app.add_option("--dpi", s.dpi,
                   "the image's resolution; without --width and --height, or with --scale, also its size from the "
                   "drawing's units")
        ->check(CLI::Range(1.0, 100000.0));
    // Bound to a string because "1:50" would not parse as a number.
    app.add_option("--scale", o.scale,
                   "with --dpi, or with .svg or .pdf: the drawing's scale, 1:N (one drawing unit, in the drawing's "
                   "units and millimetres when it has none, is 1/N of its length on paper)");
    app.add_option("--layout", s.layout,
                   "draw this layout (its name, any case) in place of model space, or \"all\": every layout, model "
                   "space first, each into OUTPUT-LAYOUT.png (or one page each of a .pdf)");
    // The match is exact, so "On" is refused. Left out, the string stays empty, which leaves the
    // choice to the drawing.
    app.add_option("--lineweights", s.lineWeights,
                   "on or off: lines as wide as their lineweights on paper (default: the drawing's $LWDISPLAY in model "
                   "space, on for layouts)")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_option("--colors", s.colors, "as-is, mono (every colour black on white) or gray (luminance)")
        ->check(CLI::IsMember({"as-is", "mono", "gray"}));
    app.add_option("--page", o.page, "with .svg or .pdf: the paper size (A4, A3, A2, A1, A0, Letter)");
    app.add_flag("--landscape", s.landscape, "with --page: the paper turned");
}

void AddLayerOptions(CLI::App& app, CommandOptions& o) {
    // A plain string, not a vector: a vector option could go on to take the input names that
    // follow it.
    app.add_option("--layers", o.layers, "draw only these layers, one word: A,B,...");
    app.add_option("--hide-layers", o.hideLayers, "do not draw these layers, one word: C,D,...");
}

void AddInfoOptions(CLI::App& app, CommandOptions& o) {
    app.add_option("--font", o.font,
                   "the font file of the main face, for texts whose style names none (in place of Arial; "
                   "the environment variable PLOTVANE_FONT does the same)");
    app.add_option("--font-map", o.fontMap,
                   "a file of lines NAME=REPLACEMENT giving the drawing's font names (romans.shx, arial.ttf, "
                   "a family) other faces: a TrueType file or family, or a stroke face (rowmans, rowmand ...)");
    app.add_flag("--info", o.info,
                 "print what the drawing holds (release, objects, layers, blocks, extents, units, checksums); no image");
    app.add_flag("--json", o.json, "with --info: the same facts as JSON (one object; an array for several inputs)");
    app.add_flag("--json-lines", o.jsonLines, "with --info: one JSON object a line, one line per input");
}

void AddThumbnailOptions(CLI::App& app, CommandOptions& o) {
    app.add_flag("--thumbnail", o.thumbnail,
                 "thumbnailer form: plotvane --thumbnail SIZE INPUT OUTPUT (or -s SIZE INPUT OUTPUT); "
                 "a PNG of at most SIZE pixels on its long side");
    app.add_option("-s,--size", o.size, "with --thumbnail: the long side in pixels")->check(CLI::Range(1, 16384));
}

}  // namespace

// Option names must differ across all the groups, since CLI11 throws when a name is added twice.
// The order of the calls is also the order in the help text.
void AddCommandOptions(CLI::App& app, CommandOptions& o) {
    AddInputOptions(app, o);
    AddOutputOptions(app, o);
    AddImageOptions(app, o);
    AddLayerOptions(app, o);
    AddInfoOptions(app, o);
    AddThumbnailOptions(app, o);
}

// Cuts at each comma and drops empty pieces. "A,,B" gives "A" from 0, an empty piece at 2, then
// "B" from 3, where no further comma ends the loop. Spaces are kept, so "A, B" yields " B".
std::vector<std::string> SplitList(const std::string& item) {
    std::vector<std::string> names;
    size_t start = 0;
    // Equality is allowed: after a trailing comma start equals the size, where substr still works
    // and returns an empty piece.
    while (start <= item.size()) {
        const size_t comma = item.find(',', start);
        const std::string name = item.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty()) names.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

// Reduces a ratio to its denominator over 1: "1:50" gives 50 and "2:1" gives 0.5. A valid result
// is above 0, which leaves 0 free to report bad text.
double ScaleDenominator(const std::string& t) {
    const size_t sep = t.find_first_of(":/");
    char* end = nullptr;
    if (sep != std::string::npos) {
        // A named copy, because end points into its characters after strtod returns.
        const std::string first = t.substr(0, sep);
        const double num = std::strtod(first.c_str(), &end);
        // Text left after the number, as in "1x:50", makes the ratio invalid. An empty part leaves
        // nothing over but reads as 0, which the test for positive values refuses.
        if (*end) return 0;
        const std::string rest = t.substr(sep + 1);
        const double den = std::strtod(rest.c_str(), &end);
        // Written as !(x > 0) so that a NaN is refused along with zero and negatives.
        if (*end || !(num > 0) || !(den > 0)) return 0;
        return den / num;
    }
    const double den = std::strtod(t.c_str(), &end);
    return *end || !(den > 0) ? 0 : den;
}
