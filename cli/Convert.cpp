#include "cli/Convert.h"

#include "cli/ImageFile.h"
#include "drawing/DrawingDatabase.h"
#include "plugin/ConversionDriver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

}  // namespace

bool LooksLikeDwg(const std::string& path) {
    char head[6] = {0};
    std::ifstream file(path, std::ios::binary);
    if (file && file.read(head, 6)) {
        if (std::memcmp(head, "AC1", 3) == 0 || std::memcmp(head, "------", 6) == 0) return true;
    }
    return LowerExtension(path) == ".dwg";
}

std::string OutputPath(const ConvertArgs& args) {
    if (!args.output.empty()) return args.output;
    const std::string& in = args.input;
    const size_t slash = in.find_last_of('/');
    const size_t dot = in.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) return in.substr(0, dot) + ".png";
    return in + ".png";
}

std::string OptionString(const ConvertArgs& args) {
    std::string s;
    if (args.width) s += "w=" + std::to_string(args.width) + ";";
    if (args.height) s += "h=" + std::to_string(args.height) + ";";
    if (args.keepRatio) s += "prop=1;";
    if (args.black) s += "blackbg=1;";
    return s;
}

int RunConvert(const ConvertArgs& args) {
    const std::string output = OutputPath(args);
    const std::string ext = LowerExtension(output);
    if (ext != ".png" && ext != ".bmp") {
        std::fprintf(stderr, "plotvane: %s: the output must end in .png, .bmp, .svg or .pdf\n", output.c_str());
        return 2;
    }

    char buffer[256] = {0};
    const std::string options = OptionString(args);
    std::snprintf(buffer, sizeof buffer, "%s", options.c_str());
    bool noFont = false;
    GlobalHandle dib =
        ConvertDrawing(args.input.c_str(), buffer, sizeof buffer, LooksLikeDwg(args.input), false, &noFont);
    // The conversion goes on without a font; its texts are simply not drawn.
    if (noFont)
        std::fprintf(stderr, "plotvane: no font found: texts are not drawn\n");
    if (!dib) {
        std::fprintf(stderr, "plotvane: %s: %s\n", args.input.c_str(), buffer[0] ? buffer : "no image produced");
        return 1;
    }

    std::string error;
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalBlockLock(dib));
    const size_t size = GlobalBlockSize(dib);
    const bool written = ext == ".bmp" ? WriteBmp(output, bytes, size, error) : WritePng(output, bytes, size, error);
    GlobalBlockUnlock(dib);
    GlobalBlockFree(dib);
    if (!written) {
        std::fprintf(stderr, "plotvane: %s: %s\n", output.c_str(), error.c_str());
        return 3;
    }
    return 0;
}
