// The options of one conversion, parsed from the host's option string
// (for example "w=1024;h=768;prop=1;blackbg=0;").
#pragma once

#include <cstdint>

struct ConversionOptions {
    int32_t width = 0;             // "w=": requested width in pixels; 0 means none
    int32_t height = 0;            // "h=": requested height in pixels; 0 means none
    bool keepRatio = false;        // "prop=" nonzero: keep the drawing's aspect
    bool blackBackground = false;  // "blackbg=" nonzero: black background
};

// Reads at most the first 50 bytes of `text` (which need not be terminated
// beyond them); a text of 50 characters or more leaves every option 0.
ConversionOptions ParseOptions(const char* text);
