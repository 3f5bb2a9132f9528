// The command's vector outputs (-o OUT.svg, -o OUT.pdf) and their options.
#pragma once

#include "cli/Convert.h"

#include <string>

namespace CLI {
class App;
}

struct VectorArgs {
    std::string page;   // A4 ... A0, Letter
    bool landscape = false;
    std::string scale;  // 1:N
};

// Adds --page, --landscape and --scale to the command.
void AddVectorOptions(CLI::App& app, VectorArgs& vector);
// Whether the output is a vector file (.svg or .pdf).
bool IsVectorOutput(const ConvertArgs& args);
// Converts the input to the vector file; messages go to stderr. Returns the exit code.
int RunVectorConvert(const ConvertArgs& args, const VectorArgs& vector);
