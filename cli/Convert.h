// The conversion the command runs: the same one the library's exports run.
#pragma once

#include <string>

struct ConvertArgs {
    std::string input;
    std::string output;  // empty: beside the input, with .png
    int width = 0;
    int height = 0;
    bool keepRatio = false;
    bool black = false;
};

// DWG when the file starts with a DWG version string or is named *.dwg.
bool LooksLikeDwg(const std::string& path);
// The output path: as given, or the input with its extension replaced by .png.
std::string OutputPath(const ConvertArgs& args);
// The option string the plug-in host would pass.
std::string OptionString(const ConvertArgs& args);

// Converts and writes the image; messages go to stderr. Returns the exit code.
int RunConvert(const ConvertArgs& args);
