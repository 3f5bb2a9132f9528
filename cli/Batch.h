// A run of the command over many inputs: files, folders (with recursive),
// standard input; outputs beside the inputs, in an output folder, in one
// named file or on standard output; conversions on several threads.
#pragma once

#include "cli/Convert.h"

#include <cstdio>
#include <string>
#include <vector>

struct BatchRequest {
    std::vector<std::string> inputs;  // "-": standard input
    std::string output;               // -o: a file, "-", or a folder (ends in '/')
    std::string outputDir;            // --output-dir
    bool recursive = false;
    int jobs = 0;  // 0: one per core
    bool hasFormat = false;
    OutputFormat format = OutputFormat::Png;
    RenderSettings settings;
    bool verbose = false;  // a line per input
    bool quiet = false;    // no progress line
};

// Runs every conversion; a line per failure and, for several inputs, a
// summary go to `messages`. Returns the exit status (ExitCode). SIGINT and
// SIGTERM end the run (InterruptWatch).
int RunBatch(const BatchRequest& request, std::FILE* messages, std::FILE* imageOut, std::FILE* stdinData);

// The largest drawing read from standard input.
constexpr size_t kMaxStdinBytes = size_t(1) << 30;
