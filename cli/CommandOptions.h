// The command's options: one table, grouped by what the options do, filled
// into a CommandOptions. Every option that takes a value takes exactly one
// word (lists are one comma-separated word), so that no option ever takes
// an input; "--" ends the options.
#pragma once

#include "cli/Batch.h"

#include <string>
#include <vector>

namespace CLI {
class App;
}

struct CommandOptions {
    BatchRequest batch;
    std::vector<std::string> inputs;
    std::string page;        // --page A4 ...
    std::string format;      // --format, "" when not given
    std::string background;  // --background
    std::string layers, hideLayers;  // comma-separated
    std::string scale;       // --scale 1:N
    std::string font;        // --font FILE: the main face
    std::string fontMap;     // --font-map FILE
    int quality = 0;         // --quality, 0 when not given
    bool info = false, json = false, jsonLines = false;
    bool thumbnail = false;
    int size = 0;  // --thumbnail -s
};

// Adds every option of the command to `app`, bound to `o`.
void AddCommandOptions(CLI::App& app, CommandOptions& o);

// "A,B,,C" to {"A", "B", "C"}.
std::vector<std::string> SplitList(const std::string& list);
// "1:50", "1/50" or "50": the denominator, or 0 when it is none.
double ScaleDenominator(const std::string& text);
