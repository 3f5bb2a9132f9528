// One conversion the command runs: a drawing file into an image or a vector
// file, with the command's output options. Every call works on a drawing of
// its own, so calls on several threads at once do not meet.
#pragma once

#include "cli/ColorSpec.h"
#include "render/FontMap.h"
#include "cli/OutputFormat.h"
#include "cli/TemporaryFiles.h"
#include "view/VectorFile.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct RenderSettings {
    int width = 0;   // 0: none
    int height = 0;  // 0: none
    bool keepRatio = false;
    bool black = false;
    bool hasBackground = false;  // --background
    Rgb background;
    bool transparent = false;
    std::vector<std::string> layers;      // empty: every layer
    std::vector<std::string> hideLayers;
    double dpi = 0;                // the image's resolution; with scale: its size from the drawing's units
    double scaleDenominator = 0;   // --scale 1:N
    int fitBox = 0;                // thumbnails: the long side is at most this
    FontChoices fonts;             // --font, --font-map
    std::string layout;            // --layout: a layout's name, "all", or "" for model space
    std::string lineWeights;       // --lineweights on|off; "": as the drawing says
    std::string colors;            // --colors as-is|mono|gray; "": as-is
    int quality = 90;              // lossy image formats
    // Set by another thread to stop the conversion (DrawingDatabase::cancel);
    // null: it runs to its end.
    const std::atomic<bool>* cancel = nullptr;
    PageSize page = PageSize::None;  // vector files
    bool landscape = false;
    // The input is a copy of a drawing from memory or standard input: the
    // files it refers to (the pictures of its images) are looked for at
    // their absolute stored paths only.
    bool fromMemory = false;
};

// Where one conversion's output goes.
struct OutputTarget {
    OutputFormat format = OutputFormat::Png;
    std::string path;          // unused with toStdout
    bool toStdout = false;
    std::FILE* stream = nullptr;  // standard output, with toStdout
};

struct ConvertResult {
    int code = 0;         // an ExitCode
    std::string message;  // for the user, when code is not 0
    bool noFont = false;
    std::vector<std::string> fontNotes;  // fonts that did not load, references not read
    // The image was made, but the work budget stopped some entities short.
    bool drawnInPart = false;
    uint64_t bytes = 0;   // the size of what was written
};

// Converts `input` into the target, a file written through `files`.
ConvertResult ConvertOne(const std::string& input, const OutputTarget& target, const RenderSettings& settings,
                         TemporaryFiles& files);

// The option string the plug-in host would pass for these settings.
std::string OptionString(const RenderSettings& settings);
