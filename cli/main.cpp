// plotvane: renders a DXF or DWG drawing to a PNG or BMP image.
#include "cli/Convert.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"Renders a CAD drawing (DXF, or DWG R13 to R2004) to a PNG or BMP image."};
    app.set_version_flag("--version", std::string("plotvane ") + PLOTVANE_VERSION);

    ConvertArgs args;
    app.add_option("INPUT", args.input, "the drawing (DXF or DWG, chosen by content or extension)")->required();
    app.add_option("-o,--output", args.output, "the image to write (.png or .bmp); default: INPUT with .png");
    app.add_option("--width", args.width, "image width in pixels")->check(CLI::Range(1, 1 << 30));
    app.add_option("--height", args.height, "image height in pixels")->check(CLI::Range(1, 1 << 30));
    app.add_flag("--keep-ratio", args.keepRatio, "with both --width and --height: keep the drawing's aspect");
    app.add_flag("--black", args.black, "black background");

    CLI11_PARSE(app, argc, argv);
    return RunConvert(args);
}
