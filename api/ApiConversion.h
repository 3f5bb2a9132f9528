// The conversions of the public conversion API: the command's own
// conversion and information run into memory instead of a file.
#pragma once

#include "cli/Convert.h"
#include "cli/OutputFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ApiOutput {
    int status = 0;        // an ExitCode
    std::string message;   // the command's message, "" on success
    int width = 0;         // pixels only
    int height = 0;
    std::vector<uint8_t> data;
};

// What the caller asks for: the settings, and either the image's pixels
// (RGB rows top down), the bytes of a file in `format`, or that file
// written at `output`.
struct ApiRequest {
    RenderSettings settings;
    bool pixels = true;
    OutputFormat format = OutputFormat::Png;
    std::string output;  // "": into memory
};

// Converts the drawing at `path`.
ApiOutput ConvertToMemory(const std::string& path, const ApiRequest& request);
// The JSON object `plotvane --info --json` prints for `path`; `named`
// false (data given as bytes) shows no file name, `"file": null`. On
// failure the status a conversion gets and the message --info gives.
ApiOutput InfoToMemory(const std::string& path, bool named = true);

// Runs `work` on a private temporary copy of `bytes`, removed afterwards.
ApiOutput WithTemporaryCopy(const void* bytes, size_t size, const std::function<ApiOutput(const std::string&)>& work);

// Copies a BMP file's 24-bit rows into RGB rows top down; false when the
// bytes are no such file.
bool BmpToRgb(const std::vector<uint8_t>& bmp, int& width, int& height, std::vector<uint8_t>& rgb);
