// One conversion the command runs: a drawing file into an image, with the
// command's output options. Every call works on a drawing of its own, so
// calls on several threads at once do not meet.
#pragma once

#include "cli/ColorSpec.h"
#include "cli/ImageFile.h"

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
    double dpi = 0;                // with scale: size from the drawing's units
    double scaleDenominator = 0;   // --scale 1:N
    int fitBox = 0;                // thumbnails: the long side is at most this
};

struct ConvertResult {
    int code = 0;         // an ExitCode
    std::string message;  // for the user, when code is not 0
    bool noFont = false;
    // The image was made, but the work budget stopped some entities short.
    bool drawnInPart = false;
};

// Converts `input` (its name for messages is `shownName`) into `output`,
// a file path, or standard output when `toStdout`.
ConvertResult ConvertOne(const std::string& input, const std::string& output, bool toStdout, ImageFormat format,
                         const RenderSettings& settings, std::FILE* stdoutImage);

// The option string the plug-in host would pass for these settings.
std::string OptionString(const RenderSettings& settings);

// The lower-case extension of a path with its dot (".png"), or "".
std::string LowerExtension(const std::string& path);
