// plotvane: renders a DXF or DWG drawing to a PNG or BMP image.
#include "cli/Convert.h"
#include "cli/InfoCommand.h"
#include "cli/VectorOutput.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    CLI::App app{"Renders a CAD drawing (DXF, or DWG R13 to R2004) to a PNG or BMP image, or to SVG or PDF."};
    app.set_version_flag("--version", std::string("plotvane ") + PLOTVANE_VERSION);

    ConvertArgs args;
    app.add_option("INPUT", args.input, "the drawing (DXF or DWG, chosen by content or extension)")->required();
    app.add_option("-o,--output", args.output, "the image to write (.png or .bmp, or .svg or .pdf as vectors); default: INPUT with .png");
    app.add_option("--width", args.width, "image width in pixels")->check(CLI::Range(1, 1 << 30));
    app.add_option("--height", args.height, "image height in pixels")->check(CLI::Range(1, 1 << 30));
    app.add_flag("--keep-ratio", args.keepRatio, "with both --width and --height: keep the drawing's aspect");
    app.add_flag("--black", args.black, "black background");
    VectorArgs vector;
    AddVectorOptions(app, vector);
    bool info = false;
    app.add_flag("--info", info, "print what the drawing holds (release, objects, layers, blocks, checksums); no image");

    CLI11_PARSE(app, argc, argv);
    const int status = info                   ? RunInfo(args.input)
                       : IsVectorOutput(args) ? RunVectorConvert(args, vector)
                                              : RunConvert(args);
    // The drawing of a large file holds millions of small objects; the
    // process ends here, so they are left to the system rather than freed
    // one by one.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
