// The command's vector outputs (-o OUT.svg, -o OUT.pdf) and their options.
#pragma once

#include "cli/Convert.h"

#include <string>

namespace CLI {
class App;
}

struct VectorArgs {
    std::string page;  // A4 ... A0, Letter
    bool landscape = false;
};

// Adds --page and --landscape to the command (--scale is the command's own).
void AddVectorOptions(CLI::App& app, VectorArgs& vector);
// Whether the output is a vector file (.svg or .pdf).
bool IsVectorOutput(const std::string& output);
// Converts the input into the vector file, sized by the settings' width,
// height and scale (--scale 1:N: one drawing unit, in $INSUNITS and
// millimetres when unitless, is 1/N of its length on paper). Messages go to
// stderr. Returns the exit code.
int RunVectorConvert(const std::string& input, const std::string& output, const RenderSettings& settings,
                     const VectorArgs& vector);
